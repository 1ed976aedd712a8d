// The save and load dialog: the saved games of the current profile in a list, newest quick saves first. In
// save mode the player types a description and saves under the next free number or over a listed save; in load
// mode the chosen save is loaded when the dialog closes. Both modes delete saves. Questions are non-blocking
// Yes/No boxes whose answers the dialog reads on its timer.
#pragma once
#include "foundation/string.h"
#include "ui/dialog.h"

#include <cstdint>
#include <vector>

constexpr int32_t kSaveDialogTemplate = 157;
constexpr int32_t kLoadDialogTemplate = 15530;
constexpr int32_t kSaveListItem = 1369;
constexpr int32_t kSaveDescriptionItem = 1177;
constexpr int32_t kLoadButton = 1370;
constexpr int32_t kSaveButton = 40324;
constexpr int32_t kDeleteSaveButton = 40341;
// Saves below this number are the player's own; a new save never takes it or more.
constexpr int32_t kFirstReservedSave = 20000;
// A description is kept whole in the data-file header's name, which holds at most this many bytes.
constexpr int32_t kSaveDescriptionLimit = 255;

enum SaveLoadMode : int32_t { kSaveMode = 0, kLoadMode = 1 };
enum SaveLoadQuestion : int32_t { kNoQuestion = 0, kAskOverwrite = 1, kAskDelete = 2, kAskLevelChanged = 3 };

class CSaveLoadDialog : public CDialog
{
public:
    static constexpr int32_t kKind = 22;
    ~CSaveLoadDialog() override;
    int32_t GetKind() override { return kKind; }

    // Builds and runs the dialog (the caller keeps the answered reference until the dialog ends). The held
    // window is ended when a load dialog closes; with a return screen of -1 the dialog centres itself in the
    // area the interface leaves free. None when the dialog could not be made.
    static CSaveLoadDialog* Open(int32_t mode, int32_t returnScreen, CDialog* heldWindow);
    static int32_t DialogProc(CDialog* dialog, uint32_t message, int32_t item, int32_t value);

    void OnInit();
    void CollectSaves();
    // Orders the parallel lists: quick saves newest first from the first free slot on, the rest by file name.
    static void SortSaves(std::vector<CString>& fileNames, std::vector<CString>& descriptions,
                          std::vector<int32_t>& numbers, const bool (&quickSaveFlags)[4]);
    void OnSave();
    void OnLoad();
    void AskConfirmation(int32_t kind, const char* name);
    void OnConfirmationResult();
    void OnClosed();
    void WriteSaveIndex();
    // "<profile folder>\<number as %06d>.sav".
    static CString MakeSavePath(int32_t number);

    int32_t GetMode() const { return mode; }
    int32_t PendingQuestion() const { return pendingQuestion; }
    const std::vector<CString>& FileNames() const { return fileNames; }
    const std::vector<CString>& Descriptions() const { return descriptions; }
    const CString& FileToLoad() const { return fileToLoad; }
    bool Cancelled() const { return cancelled != 0; }
    // The answer variable of the question boxes (-1 while one is open, then the button; Yes is 6).
    static int32_t& QuestionResult();
    // The box of the last question, error or notice (none when it could not be made); tests answer it.
    static CDialog* LastBox();

private:
    int32_t Selection();
    class CListBox* List();
    void EndWith(int32_t cancelledFlag);
    void ShowError(const char* text);

    CDialog* heldWindow = nullptr; // counted
    int32_t pausedGame = 0;
    int32_t mode = kSaveMode;
    int32_t returnScreen = -1;
    int32_t pendingQuestion = kNoQuestion;
    int32_t cancelled = 1;
    std::vector<CString> fileNames;
    std::vector<CString> descriptions;
    CString defaultDescription;
    CString fileToLoad;
    int32_t questionIndex = -1;
};

// Reads the header of a save without loading it: 0 loadable; 1 a level it needs has changed (name: the level);
// 2 made by a newer program; 3 the save or a level it needs is missing (name: the missing file).
int32_t CheckSaveFile(const char* fileName, CString& name);
// A saved time (year, month, day of week, day, hour, minute, second, milliseconds) as one ordered number;
// 0 for no time.
int64_t SaveTimeValue(const uint16_t (&time)[8]);
