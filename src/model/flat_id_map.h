#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vorlan {

// A hint that the memory will be read soon; nothing where the compiler offers no such hint.
inline void PrefetchForRead(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address, 0, 3);
#else
    (void)address;
#endif
}

// Chosen once per process, so that identities in a crafted file cannot be picked to collide.
uint32_t IdHashSeed();

// Identity -> value in one flat table (open addressing, linear probing): a find costs one
// memory access where a node-based map costs three, which matters when loading links
// every relationship end through it.
template <typename V>
class FlatIdMap {
  public:
    V* Find(int32_t key) {
        if (size_ == 0) {
            return nullptr;
        }
        for (size_t i = Home(key);; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (!slot.used) {
                return nullptr;
            }
            if (slot.key == key) {
                return &slot.value;
            }
        }
    }
    const V* Find(int32_t key) const { return const_cast<FlatIdMap*>(this)->Find(key); }

    // Starts bringing the key's first slot into the cache, for a find shortly after.
    void Prefetch(int32_t key) const {
        if (size_ != 0) {
            PrefetchForRead(&slots_[Home(key)]);
        }
    }

    // The value stored under the key, a default one put there first if there was none.
    V& operator[](int32_t key) {
        if ((size_ + 1) * 4 > slots_.size() * 3) {
            Rehash(slots_.empty() ? 16 : slots_.size() * 2);
        }
        size_t i = Home(key);
        for (; slots_[i].used; i = (i + 1) & mask_) {
            if (slots_[i].key == key) {
                return slots_[i].value;
            }
        }
        slots_[i].used = true;
        slots_[i].key = key;
        ++size_;
        return slots_[i].value;
    }

    void Erase(int32_t key) {
        if (size_ == 0) {
            return;
        }
        size_t hole = Home(key);
        for (;; hole = (hole + 1) & mask_) {
            if (!slots_[hole].used) {
                return;
            }
            if (slots_[hole].key == key) {
                break;
            }
        }
        // Moves later entries of the run back, so that finds never need markers of removals.
        for (size_t j = (hole + 1) & mask_; slots_[j].used; j = (j + 1) & mask_) {
            const size_t home = Home(slots_[j].key);
            const bool staysPut =
                hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (!staysPut) {
                slots_[hole].key = slots_[j].key;
                slots_[hole].value = std::move(slots_[j].value);
                hole = j;
            }
        }
        slots_[hole].used = false;
        slots_[hole].value = V();
        --size_;
    }

    // Room for this many entries in all without growing.
    void Reserve(size_t count) {
        size_t capacity = slots_.empty() ? 16 : slots_.size();
        while (count * 4 > capacity * 3) {
            capacity *= 2;
        }
        if (capacity != slots_.size()) {
            Rehash(capacity);
        }
    }

    void Clear() {
        for (Slot& slot : slots_) {
            if (slot.used) {
                slot.used = false;
                slot.value = V();
            }
        }
        size_ = 0;
    }

    size_t Size() const { return size_; }

  private:
    struct Slot {
        int32_t key = 0;
        bool used = false;
        V value{};
    };

    size_t Home(int32_t key) const {
        uint32_t h = uint32_t(key) ^ IdHashSeed();
        h ^= h >> 16;
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
        h *= 0xC2B2AE35u;
        h ^= h >> 16;
        return size_t(h) & mask_;
    }

    void Rehash(size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        mask_ = capacity - 1;
        for (Slot& slot : old) {
            if (slot.used) {
                size_t i = Home(slot.key);
                while (slots_[i].used) {
                    i = (i + 1) & mask_;
                }
                slots_[i].used = true;
                slots_[i].key = slot.key;
                slots_[i].value = std::move(slot.value);
            }
        }
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t size_ = 0;
};

}  // namespace vorlan
