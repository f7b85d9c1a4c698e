// The rows of a sheet, indexed like a vector, kept in blocks of rows. A block whose rows
// have all gone to the row spill file and carry nothing of their own (no height, style,
// hidden flag, page break or later cells) is let go, so that a sheet of a million spilled
// rows keeps a few bytes per block instead of a record per row.
#pragma once

#include <cstddef>
#include <vector>

template <typename Row>
class bkt_row_list {
public:
    static constexpr size_t BLOCK = 1024;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Grows (never shrinks) to n rows; new rows are default.
    void resize(size_t n)
    {
        if (n <= size_) return;
        const size_t had = blocks_.size();
        blocks_.resize((n + BLOCK - 1) / BLOCK);
        for (size_t b = had; b < blocks_.size(); ++b) blocks_[b].resize(BLOCK);
        released_.resize(blocks_.size(), false);
        size_ = n;
    }

    const Row& operator[](size_t i) const
    {
        const size_t b = i / BLOCK;
        return released_[b] ? spilled_row() : blocks_[b][i % BLOCK];
    }

    // A row of a released block brings its block back (spilled rows, nothing else).
    Row& operator[](size_t i)
    {
        const size_t b = i / BLOCK;
        if (released_[b]) {
            released_[b] = false;
            blocks_[b].assign(BLOCK, spilled_row());
        }
        return blocks_[b][i % BLOCK];
    }

    // Lets go of the block of row i once every row of it is spilled and plain.
    void release_spilled_block(size_t i)
    {
        const size_t b = i / BLOCK;
        if (released_[b]) return;
        for (const Row& r : blocks_[b]) {
            if (!r.spilled || r.height >= 0 || r.style >= 0 || r.hidden || r.page_break || !r.cells.empty()) return;
        }
        std::vector<Row>().swap(blocks_[b]);
        released_[b] = true;
    }

    class const_iterator {
    public:
        const_iterator(const bkt_row_list* list, size_t at) : list_(list), at_(at) {}
        const Row& operator*() const { return (*list_)[at_]; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

    private:
        const bkt_row_list* list_;
        size_t at_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

private:
    static const Row& spilled_row()
    {
        static const Row row = [] {
            Row r;
            r.spilled = true;
            return r;
        }();
        return row;
    }

    std::vector<std::vector<Row>> blocks_;  // BLOCK rows each, none in a released one
    std::vector<bool> released_;
    size_t size_ = 0;
};
