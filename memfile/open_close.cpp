// Opening memory files for writing or reading, and closing them.
#include <cstdio>
#include <cstring>
#include <new>

#include "memfile/memfile_private.h"

namespace {

// Turns a name and a mode into a ready file record, and closes records again. mopen checks its
// arguments, then goes one of two ways: writing picks a record (the one of the same name, a free
// one, or a new one) and empties it, reading looks up an existing record and rewinds it. Both ways
// leave the state at MFILE_OPEN and the position at 0. Closing keeps the record and its data, so a
// later open for reading finds them again.
enum class open_mode { write, read, unknown };

open_mode mode_of(const char* mode)
{
    if (mode == nullptr) return open_mode::unknown;
    if (std::strcmp(mode, "wb") == 0) return open_mode::write;
    if (std::strcmp(mode, "rb") == 0 || std::strcmp(mode, "ab") == 0) return open_mode::read;
    return open_mode::unknown;
}

// The record that a default-store file opened for writing goes to.
MFILE* default_slot_for_writing(const char* name)
{
    // A file of the same name is reused in place, so a handle from an earlier open points to the
    // same record and sees it emptied.
    if (MFILE* same = mfile_find(nullptr, name)) return same;
    auto& files = mfile_default_files();
    for (auto& file : files)
        if (file && file->state == MFILE_FREE) return file.get();
    // The limit counts records, closed files included, and matters only when neither the name nor
    // a free record could be reused.
    if (files.size() >= static_cast<size_t>(MFILE_MAX_OPEN_FILES)) {
        mfile_fail(MFILE_OVERFLOW, "mopen() Mfile_ct >= MFILE_MAX_OPEN_FILES (%d)", MFILE_MAX_OPEN_FILES);
        return nullptr;
    }
    std::unique_ptr<MFILE> made(new (std::nothrow) MFILE);
    if (!made) {
        mfile_fail(MFILE_EOPEN, "mopen() malloc()");
        return nullptr;
    }
    try {
        files.push_back(std::move(made));
    } catch (const std::bad_alloc&) {
        mfile_fail(MFILE_EOPEN, "mopen() malloc()");
        return nullptr;
    }
    return files.back().get();
}

// A new slot at the end of the store's used ones.
MFILE* new_slot(MFPTR* store)
{
    try {
        store->slots.push_back(std::make_unique<MFILE>());
    } catch (const std::bad_alloc&) {
        mfile_fail(MFILE_NOMEMORY, "mopen() malloc mfile");
        return nullptr;
    }
    return store->slots.back().get();
}

// The slot of a given store that a file opened for writing goes to.
MFILE* store_slot_for_writing(MFPTR* store, const char* name)
{
    if (MFILE* same = mfile_find(store, name)) return same;
    for (int i = 0; i < store->mfile_ct; ++i) {
        MFILE* slot = store->slots[i].get();
        // This is the condition reset_for_writing leaves behind when it gets no buffer. Such a
        // slot is already counted in mfile_ct, so it is returned without raising the count.
        if (slot && slot->name[0] == '\0' && slot->state == MFILE_FREE) return slot;
    }
    if (store->mfile_ct >= store->max_mfile) {
        // A store created with a maximum stops here; with a maximum of 0 even the first file is
        // refused. A growable store goes from 1000 to 2000 slots when its 1001st file arrives.
        if (store->fixed != 0) {
            mfile_fail(MFILE_OVERFLOW, "mopen() fmptr->mfile_ct >= mfptr->max_mfile (%d)", store->max_mfile);
            return nullptr;
        }
        store->max_mfile += MFILE_STORE_SLOTS;  // a growable store grows a step at a time
    }
    MFILE* slot = static_cast<size_t>(store->mfile_ct) < store->slots.size() ? store->slots[store->mfile_ct].get()
                                                                              : new_slot(store);
    if (slot == nullptr) return nullptr;
    // Counted only once the record exists, so a failed allocation leaves mfile_ct in step with the
    // slots.
    ++store->mfile_ct;
    return slot;
}

// Empties a file and makes it usable for writing.
MFILE* reset_for_writing(MFILE* file, const char* name)
{
    file->disk_fp.reset();
    // The old data is released before the new buffer is requested, so it is gone even when the
    // allocation fails.
    file->buffer.reset();
    file->capacity = 0;
    // The parentheses zero the buffer. mseek may move past the end of the data up to capacity, and
    // bytes skipped that way must read as zeros after a later write.
    file->buffer.reset(new (std::nothrow) unsigned char[MFILE_FIRST_CAPACITY]());
    if (!file->buffer) {
        // Gives the record back: mfile_find passes over it, both slot searches can pick it again,
        // and without its signature an old handle is refused by mfile_usable.
        file->name[0] = '\0';
        file->state = MFILE_FREE;
        std::memset(file->signature, 0, sizeof file->signature);
        mfile_fail(MFILE_NOMEMORY, "mopen() malloc()");
        return nullptr;
    }
    std::snprintf(file->name, sizeof file->name, "%s", name);
    file->growth_multiplier = MFILE_GROWTH_MULTIPLIER;
    file->growth_step = MFILE_FIRST_STEP;
    file->capacity = MFILE_FIRST_CAPACITY;
    file->size = 0;
    file->position = 0;
    file->disk_path[0] = '\0';
    file->in_memory = MFILE_ALL_IN_MEMORY;
    file->spill_threshold = MFILE_SPILL_THRESHOLD;
    file->state = MFILE_OPEN;
    std::memcpy(file->signature, MFILE_SIGNATURE, sizeof MFILE_SIGNATURE);
    return file;
}

MFILE* open_for_writing(MFPTR* store, const char* name)
{
    MFILE* file = store ? store_slot_for_writing(store, name) : default_slot_for_writing(name);
    return file ? reset_for_writing(file, name) : nullptr;
}

// Rewinds a file for reading; its data stays as it is.
MFILE* open_for_reading(MFPTR* store, const char* name)
{
    // Closed files are found too, as are files whose state holds an error code; only MFILE_FREE
    // records are passed over.
    MFILE* file = mfile_find(store, name);
    if (file == nullptr) {
        mfile_fail(MFILE_NOTFOUND, "mopen() not found (%s)", name);
        return nullptr;
    }
    // Closing the old stream first flushes what it still buffers, so the stream opened next sees
    // those bytes.
    file->disk_fp.reset();
    if (file->disk_path[0] != '\0') {
        file->disk_fp.reset(std::fopen(file->disk_path, "rb"));
        if (!file->disk_fp) {
            // The in-memory part is kept: the file stays readable once its spill file is back.
            mfile_fail(MFILE_EOPEN, "mopen() fopen() (%s)", file->disk_path);
            return nullptr;
        }
        file->in_memory = MFILE_SPILLED;
    } else {
        file->in_memory = MFILE_ALL_IN_MEMORY;
    }
    file->position = 0;
    file->state = MFILE_OPEN;
    return file;
}

}  // namespace

MFILE* mopen(MFPTR* store, const char* name, const char* mode)
{
    mfile_clear_error();
    open_mode how = mode_of(mode);
    if (how == open_mode::unknown) {
        mfile_fail(MFILE_INVALID, "ERROR: mopen() not support mode (%s)\n", mode ? mode : "(null)");
        std::fputs(mlast_message(), stderr);
        return nullptr;
    }
    // An empty name marks a free slot in store_slot_for_writing, so no file may carry one.
    if (name == nullptr || name[0] == '\0') {
        mfile_fail(MFILE_INVALID, "mopen() empty name");
        return nullptr;
    }
    // A longer name would be cut when it is copied into the record, and mfile_find would then miss
    // it under its full name. 256 bytes still fit beside the terminator, 257 are refused.
    if (std::strlen(name) > static_cast<size_t>(MFILE_NAME_LEN)) {
        mfile_fail(MFILE_OVERFLOW, "mopen() path too long (%s)\n", name);
        return nullptr;
    }
    // mfile_check_store refuses nullptr, which here stands for the default store, so the check is
    // skipped for it.
    if (store != nullptr && mfile_check_store(store, "mopen") != MFILE_OK) return nullptr;
    return how == open_mode::write ? open_for_writing(store, name) : open_for_reading(store, name);
}

int mclose(MFILE* fp)
{
    mfile_clear_error();
    if (!mfile_usable(fp)) return mfile_fail(MFILE_INVALID, "mclose() invalid signature");
    // The signature, name, size and buffer stay, so the handle still passes mfile_usable and the
    // name can be opened for reading again.
    fp->state = MFILE_CLOSED;
    fp->position = 0;
    fp->disk_fp.reset();
    return MFILE_OK;
}
