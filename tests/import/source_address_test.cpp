#include <gtest/gtest.h>

#include "import/source_address.h"

namespace vorlan::import {
namespace {

TEST(SourceAddressTest, ReadsFilesAndConnectionAddresses) {
    struct Case {
        const char* text;
        SourceKind kind;
        const char* user;
        const char* host;
        int port;
        const char* database;
        const char* service;
    };
    const Case cases[] = {
        {"warehouse.db", SourceKind::SqliteFile, "", "", 0, "", ""},
        {"dir/schema.SQL", SourceKind::SqlScript, "", "", 0, "", ""},
        {"postgresql://ann@db.example:5433/dw", SourceKind::PostgreSql, "ann", "db.example", 5433,
         "dw", ""},
        {"postgres:///dw?host=/run/pg&port=6000", SourceKind::PostgreSql, "", "/run/pg", 6000, "dw",
         ""},
        {"postgresql://?service=prod", SourceKind::PostgreSql, "", "", 0, "", "prod"},
        {"postgresql://a%40b@[::1]:5432/my%20db", SourceKind::PostgreSql, "a@b", "::1", 5432,
         "my db", ""},
        {"mariadb://root@127.0.0.1/shop", SourceKind::MariaDb, "root", "127.0.0.1", 0, "shop", ""},
        {"mysql://u@h:3307/d?host=/tmp/my.sock", SourceKind::MariaDb, "u", "/tmp/my.sock", 3307,
         "d", ""},
    };
    for (const Case& c : cases) {
        SourceAddress address;
        std::string error;
        ASSERT_TRUE(ParseSourceAddress(c.text, address, error)) << c.text << ": " << error;
        EXPECT_EQ(address.kind, c.kind) << c.text;
        EXPECT_EQ(address.user, c.user) << c.text;
        EXPECT_EQ(address.host, c.host) << c.text;
        EXPECT_EQ(address.port, c.port) << c.text;
        EXPECT_EQ(address.database, c.database) << c.text;
        EXPECT_EQ(address.service, c.service) << c.text;
        if (c.kind == SourceKind::SqliteFile || c.kind == SourceKind::SqlScript) {
            EXPECT_EQ(address.path, c.text);
        }
    }
}

TEST(SourceAddressTest, RefusesPasswordsAndMalformedAddresses) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"postgresql://ann:s3cret@host/dw", "password"},
        {"mariadb://ann:@host/dw", "password"},
        {"postgresql://host/dw?password=s3cret", "password"},
        {"postgresql://host:99999/dw", "port"},
        {"postgresql://host:54x/dw", "port"},
        {"postgresql://host/", "no database"},
        {"postgresql://host/dw?sslmode=require", "unknown option \"sslmode\""},
        {"mariadb://host/dw?service=x", "unknown option \"service\""},
        {"postgresql://host/d%4", "percent"},
        {"postgresql://[::1/dw", "bracket"},
        {"oracle://host/dw", "unknown kind"},
        {"", "no source"},
    };
    for (const Case& c : cases) {
        SourceAddress address;
        std::string error;
        EXPECT_FALSE(ParseSourceAddress(c.text, address, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
        EXPECT_EQ(error.find("s3cret"), std::string::npos) << c.text;
    }
}

TEST(SourceAddressTest, DescriptionNamesTheServerButNoSecret) {
    SourceAddress address;
    std::string error;
    ASSERT_TRUE(ParseSourceAddress("postgresql://ann@db:5433/dw?service=prod", address, error));
    EXPECT_EQ(DescribeSource(address),
              "PostgreSQL database \"dw\" of service \"prod\" on db port 5433 as ann");
}

}  // namespace
}  // namespace vorlan::import
