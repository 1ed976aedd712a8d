// Leading bytes of many files in one folder. A start-up mount reads the header of thousands of files, and on a
// virtual machine the four system calls each needs (open, status, read, close) cost more than the work they do.
// Where the kernel offers an io_uring, the four go as one queued chain per file and a whole batch costs one call;
// everything the batch could not read as a plain file goes again through File::OpenIn, so results never depend on
// which way a file went.
#include "platform/file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__) && __has_include(<linux/io_uring.h>)
#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#define VANTREL_FILE_RING 1
#endif

namespace plat {

namespace {

// One file the slow way, with the checks of File::OpenIn; the read is bounded by the size the open saw, so a
// short file costs one read.
void ReadOne(const Folder& folder, const std::string& name, size_t limit, FilePrefix& out)
{
    out = FilePrefix{};
    File file;
    if (!file.OpenIn(folder, name, OpenMode::Read, out.info))
        return;
    out.opened = true;
    out.bytes.resize(out.info.size > 0 && out.info.size < limit ? size_t(out.info.size) : limit);
    const int64_t n = file.Read(out.bytes.data(), out.bytes.size());
    if (n < 0) {
        out.bytes.clear();
        return;
    }
    out.bytes.resize(size_t(n));
    out.read = true;
}

} // namespace

#ifdef VANTREL_FILE_RING

namespace {

// Files per submission: four queue entries each, and one fixed-file slot and one buffer.
constexpr unsigned kBatchFiles = 128;
constexpr unsigned kEntriesPerFile = 4;
enum Step : uint64_t { kOpen, kRead, kClose, kStatus };

int RingSetup(unsigned entries, io_uring_params& params)
{
    return int(::syscall(__NR_io_uring_setup, entries, &params));
}

int RingEnter(int fd, unsigned submit, unsigned wait)
{
    return int(::syscall(__NR_io_uring_enter, fd, submit, wait, wait ? IORING_ENTER_GETEVENTS : 0u, nullptr, 0));
}

} // namespace

struct PrefixReader::Ring
{
    int fd = -1;
    void* sqMap = nullptr;
    size_t sqMapSize = 0;
    void* cqMap = nullptr;
    size_t cqMapSize = 0;
    io_uring_sqe* sqes = nullptr;
    size_t sqesSize = 0;
    unsigned* sqTail = nullptr;
    unsigned sqMask = 0;
    unsigned* sqArray = nullptr;
    unsigned* cqHead = nullptr;
    unsigned* cqTail = nullptr;
    unsigned cqMask = 0;
    io_uring_cqe* cqes = nullptr;
    // Per slot of a batch: where the read lands and what the status call fills.
    std::vector<uint8_t> buffers;
    struct statx status[kBatchFiles];
    int32_t results[kBatchFiles][kEntriesPerFile];
    // Set when the kernel stopped answering as it should: requests may still be in flight, so nothing they write
    // into may be freed; the ring is given up and kept.
    bool broken = false;

    ~Ring()
    {
        if (broken)
            return;
        if (sqes)
            ::munmap(sqes, sqesSize);
        if (cqMap && cqMap != sqMap)
            ::munmap(cqMap, cqMapSize);
        if (sqMap)
            ::munmap(sqMap, sqMapSize);
        if (fd >= 0)
            ::close(fd);
    }

    bool Open(size_t limit)
    {
        io_uring_params params{};
        // Every entry is taken even when one is refused, so each gets its answer and none waits in the queue.
        params.flags = IORING_SETUP_SUBMIT_ALL;
        fd = RingSetup(kBatchFiles * kEntriesPerFile, params);
        if (fd < 0)
            return false;
        if (!(params.features & IORING_FEAT_NODROP))
            return false;
        sqMapSize = params.sq_off.array + params.sq_entries * sizeof(unsigned);
        cqMapSize = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
        if (params.features & IORING_FEAT_SINGLE_MMAP)
            sqMapSize = cqMapSize = std::max(sqMapSize, cqMapSize);
        sqMap = ::mmap(nullptr, sqMapSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, IORING_OFF_SQ_RING);
        if (sqMap == MAP_FAILED) {
            sqMap = nullptr;
            return false;
        }
        if (params.features & IORING_FEAT_SINGLE_MMAP) {
            cqMap = sqMap;
        } else {
            cqMap =
                ::mmap(nullptr, cqMapSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, IORING_OFF_CQ_RING);
            if (cqMap == MAP_FAILED) {
                cqMap = nullptr;
                return false;
            }
        }
        sqesSize = params.sq_entries * sizeof(io_uring_sqe);
        void* s = ::mmap(nullptr, sqesSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, IORING_OFF_SQES);
        if (s == MAP_FAILED)
            return false;
        sqes = static_cast<io_uring_sqe*>(s);
        auto* sq = static_cast<char*>(sqMap);
        auto* cq = static_cast<char*>(cqMap);
        sqTail = reinterpret_cast<unsigned*>(sq + params.sq_off.tail);
        sqMask = *reinterpret_cast<unsigned*>(sq + params.sq_off.ring_mask);
        sqArray = reinterpret_cast<unsigned*>(sq + params.sq_off.array);
        cqHead = reinterpret_cast<unsigned*>(cq + params.cq_off.head);
        cqTail = reinterpret_cast<unsigned*>(cq + params.cq_off.tail);
        cqMask = *reinterpret_cast<unsigned*>(cq + params.cq_off.ring_mask);
        cqes = reinterpret_cast<io_uring_cqe*>(cq + params.cq_off.cqes);
        if (params.sq_entries < kBatchFiles * kEntriesPerFile || params.cq_entries < kBatchFiles * kEntriesPerFile)
            return false;
        // The files are opened into the ring's own table, so no descriptor of the process is taken.
        io_uring_rsrc_register files{};
        files.nr = kBatchFiles;
        files.flags = IORING_RSRC_REGISTER_SPARSE;
        if (::syscall(__NR_io_uring_register, fd, IORING_REGISTER_FILES2, &files, sizeof files) < 0)
            return false;
        buffers.resize(size_t(kBatchFiles) * limit);
        return true;
    }

    void Push(const io_uring_sqe& entry)
    {
        const unsigned tail = *sqTail;
        const unsigned index = tail & sqMask;
        sqes[index] = entry;
        sqArray[index] = index;
        __atomic_store_n(sqTail, tail + 1, __ATOMIC_RELEASE);
    }

    // Submits what was pushed and collects every answer. False when the kernel did not take or answer them all.
    bool Run(unsigned count)
    {
        unsigned submitted = 0, answered = 0;
        while (answered < count) {
            const int n = RingEnter(fd, count - submitted, count - answered);
            if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EBUSY)
                return false;
            if (n > 0)
                submitted += unsigned(n);
            unsigned head = *cqHead;
            const unsigned tail = __atomic_load_n(cqTail, __ATOMIC_ACQUIRE);
            for (; head != tail; ++head, ++answered) {
                const io_uring_cqe& cqe = cqes[head & cqMask];
                const uint64_t slot = cqe.user_data / kEntriesPerFile, step = cqe.user_data % kEntriesPerFile;
                if (slot >= kBatchFiles)
                    return false;
                results[slot][step] = cqe.res;
            }
            __atomic_store_n(cqHead, head, __ATOMIC_RELEASE);
            if (n == 0 && submitted < count)
                return false;
        }
        return true;
    }
};

PrefixReader::PrefixReader(size_t limit, bool batched) : limit_(limit)
{
    if (!batched)
        return;
    auto ring = std::make_unique<Ring>();
    if (ring->Open(limit_))
        ring_ = std::move(ring);
}

PrefixReader::~PrefixReader()
{
    if (ring_ && ring_->broken)
        (void)ring_.release();
}

bool PrefixReader::IsBatched() const
{
    return ring_ != nullptr;
}

void PrefixReader::Read(const Folder& folder, const std::vector<std::string>& names, std::vector<FilePrefix>& out)
{
    out.assign(names.size(), FilePrefix{});
    size_t done = 0;
    while (ring_ && folder.IsOpen() && done < names.size()) {
        const unsigned count = unsigned(std::min<size_t>(kBatchFiles, names.size() - done));
        for (unsigned slot = 0; slot < count; ++slot) {
            const char* name = names[done + slot].c_str();
            const uint64_t tag = uint64_t(slot) * kEntriesPerFile;
            io_uring_sqe e{};
            // Hard links: the close follows whatever became of the open and the read, so a slot never stays taken.
            e.opcode = IORING_OP_OPENAT;
            e.fd = folder.fd_;
            e.addr = reinterpret_cast<uint64_t>(name);
            e.open_flags = O_RDONLY | O_NONBLOCK;
            e.file_index = slot + 1;
            e.flags = IOSQE_IO_HARDLINK;
            e.user_data = tag + kOpen;
            ring_->Push(e);
            e = io_uring_sqe{};
            // A read that would wait (a file not in memory, or something that is no plain file after all) answers
            // at once and the file goes the slow way.
            e.opcode = IORING_OP_READ;
            e.fd = int32_t(slot);
            e.flags = IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
            e.addr = reinterpret_cast<uint64_t>(ring_->buffers.data() + size_t(slot) * limit_);
            e.len = unsigned(limit_);
            e.off = 0;
            e.rw_flags = RWF_NOWAIT;
            e.user_data = tag + kRead;
            ring_->Push(e);
            e = io_uring_sqe{};
            e.opcode = IORING_OP_CLOSE;
            e.file_index = slot + 1;
            e.user_data = tag + kClose;
            ring_->Push(e);
            e = io_uring_sqe{};
            e.opcode = IORING_OP_STATX;
            e.fd = folder.fd_;
            e.addr = reinterpret_cast<uint64_t>(name);
            e.len = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_INO;
            e.off = reinterpret_cast<uint64_t>(&ring_->status[slot]);
            e.user_data = tag + kStatus;
            ring_->Push(e);
        }
        if (!ring_->Run(count * kEntriesPerFile)) {
            ring_->broken = true;
            (void)ring_.release();
            break;
        }
        for (unsigned slot = 0; slot < count; ++slot) {
            const int32_t* r = ring_->results[slot];
            const struct statx& st = ring_->status[slot];
            FilePrefix& p = out[done + slot];
            // Only a plain file read as far as it goes counts; anything else is asked again below.
            const bool plain = r[kOpen] >= 0 && r[kStatus] == 0 && S_ISREG(st.stx_mode) && r[kRead] >= 0 &&
                               uint64_t(r[kRead]) == std::min<uint64_t>(st.stx_size, limit_);
            if (!plain)
                continue;
            p.opened = p.read = p.batched = true;
            p.info.size = st.stx_size;
            p.info.writeTime = st.stx_mtime.tv_sec;
            p.info.writeTimeNs = st.stx_mtime.tv_nsec;
            p.info.device = uint64_t(makedev(st.stx_dev_major, st.stx_dev_minor));
            p.info.inode = st.stx_ino;
            const uint8_t* bytes = ring_->buffers.data() + size_t(slot) * limit_;
            p.bytes.assign(bytes, bytes + r[kRead]);
        }
        done += count;
    }
    for (size_t i = 0; i < names.size(); ++i)
        if (!out[i].batched)
            ReadOne(folder, names[i], limit_, out[i]);
}

#else

struct PrefixReader::Ring
{
};

PrefixReader::PrefixReader(size_t limit, bool) : limit_(limit) {}
PrefixReader::~PrefixReader() = default;

bool PrefixReader::IsBatched() const
{
    return false;
}

void PrefixReader::Read(const Folder& folder, const std::vector<std::string>& names, std::vector<FilePrefix>& out)
{
    out.assign(names.size(), FilePrefix{});
    for (size_t i = 0; i < names.size(); ++i)
        ReadOne(folder, names[i], limit_, out[i]);
}

#endif

} // namespace plat
