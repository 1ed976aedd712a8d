// A hostile online server against the main online screen, through the client's own socket and read notices:
// counters at the edge of their range, and a flood of chat lines that must neither hold the main thread nor be
// lost.
#include "foundation/translation.h"
#include "online_main_fixture.h"
#include "platform/socket.h"
#include "ui/dialog.h"
#include "ui/list_box.h"

#include <chrono>
#include <thread>

namespace online_hostile_server_test {

using online_main_fixture::OnlineMainFixture;

class OnlineHostileServer : public OnlineMainFixture
{
protected:
    CListBox* ChatList() { return dynamic_cast<CListBox*>(dialog->GetItem(kOnlineChatList)); }
    std::string LastChat()
    {
        CListBox* chat = ChatList();
        CString text;
        if (chat && chat->GetCount() > 0)
            chat->GetItemText(chat->GetCount() - 1, text);
        return text.c_str();
    }
    // Hands the client its socket's notices as the main window would, up to and with the first read notice.
    bool OneRead()
    {
        for (;;) {
            Notice notice{};
            {
                std::unique_lock guard(lock);
                if (!arrived.wait_for(guard, std::chrono::seconds(5), [this] { return !notices.empty(); }))
                    return false;
                notice = notices.front();
                notices.pop_front();
            }
            OnlineOnSocketEvent(uintptr_t(uint32_t(notice.first)), uint32_t(notice.second), true);
            if ((uint32_t(notice.second) & 0xFFFF) == plat::kSocketRead)
                return true;
        }
    }
    static std::vector<std::string> Numbered(int from, int to)
    {
        std::vector<std::string> lines;
        for (int i = from; i < to; ++i)
            lines.push_back("line " + std::to_string(i));
        return lines;
    }
};

TEST_F(OnlineHostileServer, CountersAtTheEdgeOfTheirRangeShowWithoutOverflow)
{
    TheTranslationMap().Set("translateBNPlayers_d_dGames_d_dChannels_d", "%d/%d players, %d/%d games, %d channels");
    OpenMainScreen();
    ASSERT_TRUE(ServerSends({"/syncstats 1073741824 2147483647 3 2147483647 2147483647 6 7 8",
                             "/syncstats 1 2 3 -2147483648 -1 6 7 8"}));
    ASSERT_TRUE(PumpUntil([&] { return OnlineSession().counters[4] == -2147483648; }));
    EXPECT_EQ(Text(dialog, kOnlineStatusCounts), "2/1 players, 7/-2147483648 games, 3 channels");
    ASSERT_TRUE(ServerSends({"/syncstats 1073741824 2147483647 3 2147483647 2147483647 6 7 8"}));
    ASSERT_TRUE(PumpUntil([&] { return OnlineSession().counters[2] == 2147483647; }));
    // The sum of the two game counters is shown as far as it fits.
    EXPECT_EQ(Text(dialog, kOnlineStatusCounts), "2147483647/1073741824 players, 7/2147483647 games, 3 channels");
}

// The server sends thousands of lines at once: a read notice takes one buffer of them, the screen gets its
// frames meanwhile, every line arrives in order, and a line at the end of a full chat list moves the rows that
// stay instead of making them anew.
TEST_F(OnlineHostileServer, AChatFloodIsReadABufferANoticeAndLosesNoLine)
{
    constexpr int kLines = 3000; // about 30 KB: one write that the socket holds whole
    OpenMainScreen();
    ASSERT_TRUE(ServerSends(Numbered(0, kLines)));
    // All of it is in the client's socket before the client looks.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(OneRead());
    const std::string first = LastChat();
    ASSERT_EQ(first.rfind("line ", 0), 0u) << first;
    EXPECT_LT(std::stoi(first.substr(5)), 1000) << "one notice took more than a buffer of lines";

    ASSERT_TRUE(PumpUntil([&] { return LastChat() == "line " + std::to_string(kLines - 1); }));
    CListBox* chat = ChatList();
    ASSERT_EQ(chat->GetCount(), 256) << "the chat keeps its last 256 lines";
    for (int32_t i = 0; i < chat->GetCount(); ++i) {
        CString text;
        chat->GetItemText(i, text);
        ASSERT_EQ(std::string(text.c_str()), "line " + std::to_string(kLines - 256 + i));
    }

    // One more line: the rows still shown are the same rows, one place higher.
    std::vector<CListRow*> before = chat->Rows();
    ASSERT_GT(before.size(), 2u);
    for (CListRow* row : before)
        row->AddRef();
    ASSERT_TRUE(ServerSends({"line " + std::to_string(kLines)}));
    ASSERT_TRUE(PumpUntil([&] { return LastChat() == "line " + std::to_string(kLines); }));
    const std::vector<CListRow*>& after = chat->Rows();
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k + 1 < after.size(); ++k)
        EXPECT_EQ(after[k], before[k + 1]) << "row " << k << " was made anew";
    EXPECT_EQ(after.back()->text, "line " + std::to_string(kLines));
    for (CListRow* row : before)
        row->Release();
}

} // namespace online_hostile_server_test
