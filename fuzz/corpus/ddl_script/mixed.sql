SET client_encoding = 'UTF8';
CREATE TABLE date_dim (date_key integer PRIMARY KEY, day date NOT NULL, label varchar(20));
CREATE TABLE product (id int NOT NULL, name text, category_id int REFERENCES category);
CREATE TABLE category (id serial primary key, name text);
ALTER TABLE product ADD CONSTRAINT pk PRIMARY KEY (id);
CREATE TABLE store (id bigint primary key, tz timestamp(3) with time zone, price numeric(18,4)[]);
CREATE TABLE sales (date_key int references date_dim(date_key), product_id int, store_id bigint, qty int, PRIMARY KEY (date_key, product_id, store_id),
  FOREIGN KEY (product_id) REFERENCES product (id));
ALTER TABLE sales ADD CONSTRAINT s FOREIGN KEY (store_id) REFERENCES store;
CREATE TABLE product_store (product_id int REFERENCES product, store_id bigint references store, primary key (product_id, store_id));
COMMENT ON TABLE sales IS 'the sales';
COMMENT ON COLUMN sales.qty IS 'units';
CREATE INDEX i ON sales (qty);
CREATE INDEX j ON sales (qty);
this is garbage;
INSERT INTO x VALUES ('unterminated);
