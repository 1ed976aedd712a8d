/*
 * Reads and writes the numbers, texts and counts of the parameter file. A failed check goes
 * through Fail, after which each read returns false without moving on, so callers may chain reads
 * and test Ok once at the end.
 */
#include "objects/par_io.h"

#include <cstdio>

// The first message wins because later ones would only be consequences. For a bad count or text
// length, the offset lies just after its four bytes.
void CParReader::Fail(const std::string& message)
{
    if (!m_error.empty())
        return;
    char where[48];
    std::snprintf(where, sizeof where, " (at byte %zu)", Offset());
    m_error = message + where;
}

bool CParReader::ReadU32(uint32_t& out)
{
    if (!Ok())
        return false;
    if (Remaining() < 4) {
        Fail("the file ends inside a number");
        return false;
    }
    out = m_bytes.ReadU32();
    return true;
}

bool CParReader::ReadI32(int32_t& out)
{
    uint32_t v = 0;
    if (!ReadU32(v))
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool CParReader::ReadU8(uint8_t& out)
{
    if (!Ok())
        return false;
    if (Remaining() < 1) {
        Fail("the file ends inside a field kind");
        return false;
    }
    out = m_bytes.ReadU8();
    return true;
}

bool CParReader::ReadText(std::string& out, bool& present)
{
    out.clear();
    present = false;
    uint32_t length = 0;
    if (!ReadU32(length))
        return false;
    if (length == 0)
        return true;
    // Checked before the resize, so a corrupt length cannot cause a large allocation.
    if (length > Remaining()) {
        Fail("a text of " + std::to_string(length) + " bytes runs past the end of the file");
        return false;
    }
    out.resize(length);
    m_bytes.ReadBytes(out.data(), length);
    present = true;
    return true;
}

bool CParReader::ReadCount(int32_t& out, size_t minElementSize, const char* what)
{
    if (!ReadI32(out))
        return false;
    if (out < 0) {
        Fail(std::string("negative ") + what + " " + std::to_string(out));
        return false;
    }
    // Dividing avoids the overflow a multiplication could have: with 100 bytes left and 12 per
    // element, 8 passes and 9 fails.
    if (minElementSize != 0 && size_t(out) > Remaining() / minElementSize) {
        Fail(std::string(what) + " " + std::to_string(out) + " is more than the file can hold");
        return false;
    }
    return true;
}

void CParWriter::WriteText(const std::string& text, bool present)
{
    // A present but empty text therefore reads back as not present.
    if (!present || text.empty()) {
        WriteU32(0);
        return;
    }
    WriteU32(static_cast<uint32_t>(text.size()));
    m_bytes.WriteBytes(text.data(), text.size());
}
