// The handshake's blocks as the client writes and reads them: exact bytes of the hello and login blocks, blocks
// assembled from reads of any size, the bounds that cut a server off, and the replies' fields.
#include "online/online_services.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <zlib.h>

namespace online_handshake_test {

using Bytes = std::vector<uint8_t>;

// Builds the handshake's byte streams by hand and compares them with what the client writes, or
// feeds them to its readers. U32 puts the lowest byte first, so 0x0100007F becomes 7F 00 00 01;
// Text and LoginReply are built on it. LoginReply makes one complete reply that the tests use
// whole, in pieces, cut short or with one field too long. Input passes through up to three stages,
// each of which can refuse it: OnlineBlockReader checks the block's length, its Payload inflates
// the content, and the reply functions check the fields. The last test covers the zero-terminated
// lines, which have a reader of their own.
void U32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// A text is its byte count and then its bytes, with no terminator: "bob" is 03 00 00 00 62 6F 62,
// and an empty text is four zero bytes.
void Text(Bytes& b, const std::string& s)
{
    U32(b, uint32_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

Bytes Inflated(const Bytes& block)
{
    // The whole block is handed over in one call, so the reader must be complete after it. The
    // checks are EXPECT because gtest's ASSERT cannot be used in a function that returns a value.
    OnlineBlockReader reader;
    EXPECT_EQ(reader.Take(block.data(), block.size()), OnlineBlockReader::State::Complete);
    Bytes payload;
    EXPECT_TRUE(reader.Payload(payload));
    return payload;
}

// A login reply of status 0 with two list entries each, a banner by GUID and one as data.
Bytes LoginReply(const std::string& textB = "Welcome")
{
    Bytes b;
    U32(b, 0);
    U32(b, 0x0100007F);
    Text(b, "A");
    Text(b, textB);
    for (int i = 0; i < 8; ++i)
        b.push_back(uint8_t(i));
    for (int i = 0; i < 9; ++i)
        U32(b, uint32_t(i * 10));
    // Each list entry is an index byte followed by its text, and the byte 255 ends the list.
    // Indexes 0 and 3 leave a gap that the session has to fill with empty items.
    for (int list = 0; list < 3; ++list) {
        b.push_back(0);
        Text(b, "first" + std::to_string(list));
        b.push_back(3);
        Text(b, "fourth" + std::to_string(list));
        b.push_back(255);
    }
    b.push_back(1);
    Text(b, "Lobby");
    // A banner starts with a data length. Zero means that a 16-byte GUID follows instead; the 3
    // further down means three bytes of data.
    U32(b, 0);
    for (int i = 0; i < 16; ++i)
        b.push_back(uint8_t(i + 1));
    U32(b, 3);
    b.insert(b.end(), {'T', 'E', 'X'});
    return b;
}

TEST(OnlineBlocks, HelloAndLoginBlocksHoldTheirFieldsInOrder)
{
    uint8_t stampBytes[16];
    for (int i = 0; i < 16; ++i)
        stampBytes[i] = uint8_t(0xA0 + i);
    const Bytes hello = OnlineMakeBlock(WriteOnlineHello(plat::Guid::FromBytes(stampBytes), "English"));
    ASSERT_GE(hello.size(), 4u);
    // The length field counts its own four bytes, so it equals the size of the whole block.
    EXPECT_EQ(uint32_t(hello[0] | hello[1] << 8 | hello[2] << 16 | hello[3] << 24), hello.size());
    Bytes expected(stampBytes, stampBytes + 16);
    Text(expected, "English");
    EXPECT_EQ(Inflated(hello), expected);

    OnlineLoginBlock login;
    login.name = "bob";
    login.password = "secret";
    login.banners = {plat::Guid::FromBytes(stampBytes)};
    expected.clear();
    Text(expected, "bob");
    Text(expected, "secret");
    // The zero says that this is not a new account, and the account fields are then left out. The
    // banner count follows at once, then 16 bytes for each banner.
    U32(expected, 0);
    U32(expected, 1);
    expected.insert(expected.end(), stampBytes, stampBytes + 16);
    EXPECT_EQ(WriteOnlineLoginBlock(login), expected);
    // What a log may say of it.
    const std::string said = DescribeOnlineLoginBlock(login);
    EXPECT_EQ(said.find("secret"), std::string::npos);
    EXPECT_NE(said.find("password 6 bytes"), std::string::npos);

    // For a new account the personal fields stand between the flag and the banner count. The age
    // and the gender take one byte each, and the -1 is written as FF FF FF FF.
    login.newAccount = 1;
    login.email = "b@x";
    login.icq = -1;
    login.location = "here";
    login.age = 255;
    login.gender = 1;
    login.description = "d";
    login.banners.clear();
    expected.clear();
    Text(expected, "bob");
    Text(expected, "secret");
    U32(expected, 1);
    Text(expected, "b@x");
    U32(expected, 0xFFFFFFFF);
    Text(expected, "here");
    expected.push_back(255);
    expected.push_back(1);
    Text(expected, "d");
    U32(expected, 0);
    EXPECT_EQ(WriteOnlineLoginBlock(login), expected);
}

TEST(OnlineBlocks, ABlockArrivingByteByByteOrWithItsLengthSplitIsAssembled)
{
    const Bytes block = OnlineMakeBlock(LoginReply());
    // Steps of 1 and 3 split the four-byte length field itself. With the block's size as the step,
    // the reader's own Wanted decides how much each call gets.
    for (size_t step : {size_t(1), size_t(3), size_t(5), block.size()}) {
        SCOPED_TRACE(step);
        OnlineBlockReader reader;
        size_t at = 0;
        // The loop also ends if the reader turns Bad or the bytes run out, so the checks after it
        // tell a finished block from one that stopped early.
        while (reader.GetState() == OnlineBlockReader::State::More && at < block.size()) {
            // Never more than the reader asks for: the rest of the stream belongs to the next block or line.
            const size_t n = std::min({step, reader.Wanted(), block.size() - at});
            reader.Take(block.data() + at, n);
            at += n;
        }
        EXPECT_EQ(at, block.size());
        ASSERT_EQ(reader.GetState(), OnlineBlockReader::State::Complete);
        Bytes payload;
        ASSERT_TRUE(reader.Payload(payload));
        EXPECT_EQ(payload, LoginReply());
    }
}

TEST(OnlineBlocks, LengthsOutsideTheBoundsAndPayloadsThatDoNotInflateAreRefused)
{
    struct Case
    {
        const char* what;
        uint32_t length;
    };
    for (const Case& c : {Case{"2 GB", 0x80000000u}, Case{"below 4", 3}, Case{"zero", 0}, Case{"64 KB + 1", 65537}}) {
        SCOPED_TRACE(c.what);
        OnlineBlockReader reader;
        Bytes b;
        U32(b, c.length);
        // The four length bytes alone are enough for the refusal; no payload has been offered yet.
        // A length below 4 cannot be right because the field counts itself.
        EXPECT_EQ(reader.Take(b.data(), b.size()), OnlineBlockReader::State::Bad);
        // Wanting nothing more keeps a caller that reads by Wanted from taking further bytes for a
        // refused block.
        EXPECT_EQ(reader.Wanted(), 0u);
    }
    // A block of exactly its length field holds no stream; one of junk does not inflate.
    for (const Bytes& block : {Bytes{4, 0, 0, 0}, Bytes{9, 0, 0, 0, 1, 2, 3, 4, 5}}) {
        OnlineBlockReader reader;
        // The reader only counts bytes, so both blocks are complete: 4 is the field alone and 9 is
        // the field plus five bytes. The fault shows when the payload is asked for.
        EXPECT_EQ(reader.Take(block.data(), block.size()), OnlineBlockReader::State::Complete);
        Bytes payload;
        EXPECT_FALSE(reader.Payload(payload));
    }
    // A payload that inflates past 256 KB.
    const Bytes zeros(kOnlineMaxPayload + 1, 0);
    const Bytes bomb = OnlineMakeBlock(zeros);
    // Equal bytes compress to very little, so the block passes the size limit and the excess can
    // only be noticed while inflating.
    ASSERT_LE(bomb.size(), kOnlineMaxBlock);
    OnlineBlockReader reader;
    ASSERT_EQ(reader.Take(bomb.data(), bomb.size()), OnlineBlockReader::State::Complete);
    Bytes payload;
    EXPECT_FALSE(reader.Payload(payload));
}

TEST(OnlineReplies, ALoginReplyOfStatusZeroFillsTheSession)
{
    const Bytes bytes = LoginReply();
    OnlineLoginReply reply;
    ASSERT_TRUE(ReadOnlineLoginReply(bytes.data(), bytes.size(), reply));
    EXPECT_EQ(reply.address, 0x0100007Fu);
    EXPECT_EQ(reply.textB, "Welcome");
    // The counters were written as ten times their index, so the last of the nine is 80.
    EXPECT_EQ(reply.counters[8], 80);
    EXPECT_EQ(reply.ownStatus, 1);
    EXPECT_EQ(reply.channel, "Lobby");
    // The first four GUID bytes 1, 2, 3, 4 are read lowest byte first, which gives 0x04030201.
    EXPECT_EQ(reply.banners[0].guid.data1, 0x04030201u);
    EXPECT_TRUE(reply.banners[0].bytes.empty());
    EXPECT_EQ(reply.banners[1].bytes, (Bytes{'T', 'E', 'X'}));

    // The online session is global, so it is emptied before the reply is taken and again at the
    // end for the tests that follow.
    OnlineClearSession();
    OnlineTakeLoginReply(reply, "Alpha");
    // An index list sets the items it names; the list grows to the highest.
    EXPECT_EQ(OnlineSession().lists[1], (std::vector<std::string>{"first1", "", "", "fourth1"}));
    EXPECT_EQ(OnlineListItem(2, 3), "fourth2");
    // The list has four items, so 4 is the first index past its end. That and a negative index
    // give an empty text.
    EXPECT_EQ(OnlineListItem(2, 4), "");
    EXPECT_EQ(OnlineListItem(2, -1), "");
    EXPECT_EQ(OnlineSession().serverName, "Alpha");
    EXPECT_EQ(OnlineLocalAddress(), 0x0100007Fu);
    OnlineClearSession();
}

TEST(OnlineReplies, RefusalsCarryTheirMessageAndProposals)
{
    Bytes b;
    U32(b, 1);
    Text(b, "translateNameTaken");
    Text(b, "bob1");
    Text(b, "bob2");
    // An empty text ends the proposals and is not one of them.
    Text(b, "");
    OnlineLoginReply reply;
    ASSERT_TRUE(ReadOnlineLoginReply(b.data(), b.size(), reply));
    EXPECT_EQ(reply.status, 1);
    EXPECT_EQ(reply.message, "translateNameTaken");
    EXPECT_EQ(reply.proposals, (std::vector<std::string>{"bob1", "bob2"}));

    b.clear();
    U32(b, 2);
    Text(b, "again");
    ASSERT_TRUE(ReadOnlineLoginReply(b.data(), b.size(), reply));
    EXPECT_EQ(reply.status, 2);
    // The same reply object held two proposals from the refusal before, so reading must also clear
    // what an earlier reply left.
    EXPECT_TRUE(reply.proposals.empty());

    b.clear();
    // The status is signed: all bits set reads back as -1.
    U32(b, 0xFFFFFFFF);
    Text(b, "/\"Alpha\" \"127.0.0.1\"");
    OnlineFirstReply first;
    ASSERT_TRUE(ReadOnlineFirstReply(b.data(), b.size(), first));
    EXPECT_EQ(first.status, -1);
    EXPECT_EQ(first.text, "/\"Alpha\" \"127.0.0.1\"");
}

TEST(OnlineReplies, RepliesPastTheirBoundsOrCutShortAreRefused)
{
    OnlineLoginReply reply;
    const Bytes whole = LoginReply();
    // Cut anywhere.
    for (size_t n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(ReadOnlineLoginReply(whole.data(), n, reply)) << n;
    // A text of 260 bytes.
    const Bytes longText = LoginReply(std::string(260, 'x'));
    EXPECT_FALSE(ReadOnlineLoginReply(longText.data(), longText.size(), reply));
    // 259 bytes is the longest text accepted, so the limit lies between these two cases.
    const Bytes longest = LoginReply(std::string(259, 'x'));
    EXPECT_TRUE(ReadOnlineLoginReply(longest.data(), longest.size(), reply));
    // An index list of 257 entries.
    Bytes b;
    U32(b, 0);
    U32(b, 0);
    Text(b, "");
    Text(b, "");
    // These zeros stand for the eight single bytes and the nine counters of four bytes each, 36 in
    // all.
    b.resize(b.size() + 8 + 36);
    for (int i = 0; i < 257; ++i) {
        // The remainder keeps the index away from 255, which would end the list early: entries
        // 254, 255 and 256 get the indexes 254, 0 and 1.
        b.push_back(uint8_t(i % 255));
        Text(b, "x");
    }
    b.push_back(255);
    EXPECT_FALSE(ReadOnlineLoginReply(b.data(), b.size(), reply));
    // A banner of more than 1 MB announced.
    Bytes banner(whole.begin(), whole.end() - 7);
    U32(banner, kOnlineMaxBanner + 1);
    EXPECT_FALSE(ReadOnlineLoginReply(banner.data(), banner.size(), reply));
    // A text length of 2 GB.
    b.clear();
    U32(b, 3);
    // Read as a signed number this length would be negative, so a check for too large a value
    // alone could miss it.
    U32(b, 0x80000000u);
    EXPECT_FALSE(ReadOnlineLoginReply(b.data(), b.size(), reply));
}

TEST(OnlineLines, LinesSplitOverReadsAreHandedOverOnceComplete)
{
    OnlineLineReader reader;
    std::vector<std::string> lines;
    const std::string first = "/join Lobby";
    ASSERT_TRUE(reader.Take(reinterpret_cast<const uint8_t*>(first.data()), first.size(), lines));
    EXPECT_TRUE(lines.empty());
    const char rest[] = " 3\0second\0thi";
    // The size comes from sizeof because the text has zeros inside, and strlen would stop after "
    // 3". Taking off 1 drops the literal's own terminator, so "thi" stays pending as an unfinished
    // line.
    ASSERT_TRUE(reader.Take(reinterpret_cast<const uint8_t*>(rest), sizeof rest - 1, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"/join Lobby 3", "second"}));
    EXPECT_EQ(reader.Pending(), 3u);

    // A server that never sends the zero byte is cut off at 4 KB.
    OnlineLineReader endless;
    const std::string chunk(1000, 'a');
    lines.clear();
    bool ok = true;
    // Four chunks make 4000 bytes and still fit; the fifth would bring them to 5000, past the 4096
    // allowed.
    for (int i = 0; i < 5 && ok; ++i)
        ok = endless.Take(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(), lines);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(lines.empty());
    // The longest line that fits: 4095 bytes and its zero.
    OnlineLineReader longest;
    std::string line(kOnlineMaxLine - 1, 'b');
    line.push_back('\0');
    EXPECT_TRUE(longest.Take(reinterpret_cast<const uint8_t*>(line.data()), line.size(), lines));
    ASSERT_EQ(lines.size(), 1u);
}

} // namespace online_handshake_test
