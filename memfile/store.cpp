// Stores of memory files: creating, listing, counting, dropping and freeing them.
#include <cstdio>
#include <cstring>
#include <new>

#include "memfile/memfile_private.h"

namespace {

// Closes the spill file, deletes it and frees the buffer.
void discard_file(MFILE& file)
{
    // The stream is closed before its file is removed, and the path is emptied only after the
    // removal has used it.
    file.disk_fp.reset();
    if (file.disk_path[0] != '\0') std::remove(file.disk_path);
    file.disk_path[0] = '\0';
    file.buffer.reset();
    file.capacity = 0;
    std::memset(file.signature, 0, sizeof file.signature);
}

bool in_use(const MFILE* file)
{
    // Closed files and files with an error code in their state count as in use, so they can still
    // be found and listed by name.
    return file != nullptr && file->state != MFILE_FREE;
}

// The files of a store that may be looked up by name.
template <typename Visit>
void each_file_in_use(MFPTR* store, Visit visit)
{
    if (store == nullptr) {
        for (auto& file : mfile_default_files())
            if (in_use(file.get())) visit(*file);
        return;
    }
    for (int i = 0; i < store->mfile_ct && i < static_cast<int>(store->slots.size()); ++i)
        if (in_use(store->slots[i].get())) visit(*store->slots[i]);
}

}  // namespace

std::vector<std::unique_ptr<MFILE>>& mfile_default_files()
{
    // Made on the first call and shared by the whole process. It holds pointers, so handles stay
    // valid when the vector grows.
    static std::vector<std::unique_ptr<MFILE>> files;
    return files;
}

MFILE* mfile_find(MFPTR* store, const char* name)
{
    MFILE* found = nullptr;
    // The first match in slot order wins, though the walk runs on to the end. The name must not be
    // nullptr; mopen and msize check that before calling.
    each_file_in_use(store, [&](MFILE& file) {
        if (found == nullptr && std::strcmp(file.name, name) == 0) found = &file;
    });
    return found;
}

int mfile_create(MFPTR** store, int maximum)
{
    mfile_clear_error();
    if (store == nullptr) return mfile_fail(MFILE_INVALID, "mfile_create() no store pointer");
    *store = nullptr;
    std::unique_ptr<MFPTR> made(new (std::nothrow) MFPTR);
    if (!made) return mfile_fail(MFILE_NOMEMORY, "mfile_create() malloc()");
    // A maximum of 50 gives a fixed store of 50 slots, and 0 a fixed store that takes no file. A
    // negative maximum gives a growable store that starts at MFILE_STORE_SLOTS.
    made->fixed = maximum >= 0 ? -1 : 0;
    // Slots are made as files take them: a store of 10,000 usually holds a few dozen.
    made->max_mfile = maximum >= 0 ? maximum : MFILE_STORE_SLOTS;
    std::memcpy(made->start_signature, MFPTR_START_SIGNATURE, sizeof MFPTR_START_SIGNATURE);
    std::memcpy(made->end_signature, MFPTR_END_SIGNATURE, sizeof MFPTR_END_SIGNATURE);
    *store = made.release();
    return MFILE_OK;
}

int mfile_free(MFPTR* store)
{
    mfile_clear_error();
    if (store == nullptr) return MFILE_OK;
    if (mfile_check_store(store, "mfile_free") != MFILE_OK) {
        // This call reports the message only.
        int code = mlast_error();
        // Copied because mlast_message() points into the very text that the next call clears.
        // Afterwards mlast_error() gives 0, and the code reaches the caller only as the return
        // value.
        std::string text = mlast_message();
        mfile_clear_error();
        mfile_set_message("%s", text.c_str());
        return code;
    }
    std::memset(store->start_signature, 0, sizeof store->start_signature);
    std::memset(store->end_signature, 0, sizeof store->end_signature);
    // Takes the records and their buffers along and closes open spill files, but leaves those
    // files on disk, unlike mdrop.
    delete store;
    return MFILE_OK;
}

int mdrop(MFPTR* store)
{
    mfile_clear_error();
    if (store == nullptr) {
        for (auto& file : mfile_default_files())
            if (file) discard_file(*file);
        // The default store itself remains and can take new files at once, but handles to its old
        // files are no longer valid.
        mfile_default_files().clear();
        return MFILE_OK;
    }
    if (int rc = mfile_check_store(store, "mdrop"); rc != MFILE_OK) return rc;
    for (auto& slot : store->slots)
        if (slot) discard_file(*slot);
    // The spill files are already deleted by now, so mfile_free has only the empty store left to
    // release.
    store->slots.clear();
    return mfile_free(store);
}

int mnumfile(MFPTR* store)
{
    mfile_clear_error();
    // Both counts take in closed files, and a record set free by a failed mopen stays counted as
    // well, so mflist may give fewer names.
    if (store == nullptr) return static_cast<int>(mfile_default_files().size());
    if (int rc = mfile_check_store(store, "mnumfile"); rc != MFILE_OK) return rc;
    return store->mfile_ct;
}

int mflist(MFPTR* store, std::vector<std::string>* names, int* count)
{
    if (store != nullptr)
        if (int rc = mfile_check_store(store, "mflist"); rc != MFILE_OK) return rc;
    if (names == nullptr || count == nullptr) return mfile_fail(MFILE_INVALID, "mflist() no output");
    names->clear();
    try {
        each_file_in_use(store, [&](MFILE& file) { names->emplace_back(file.name); });
    } catch (const std::bad_alloc&) {
        // A list cut short by lack of memory is dropped whole, and the caller's count stays as it
        // was.
        names->clear();
        return mfile_fail(MFILE_NOMEMORY, "mflist() malloc()");
    }
    *count = static_cast<int>(names->size());
    return MFILE_OK;
}

int64_t msize(MFPTR* store, const char* name)
{
    mfile_clear_error();
    if (store != nullptr)
        if (int rc = mfile_check_store(store, "msize"); rc != MFILE_OK) return rc;
    if (name == nullptr) return 0;
    const MFILE* file = mfile_find(store, name);
    // An unknown name and an empty file both give 0, and neither sets an error; a bad store gives
    // a negative code instead.
    return file ? file->size : 0;
}
