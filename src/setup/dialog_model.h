// A dialog's controls as state: what the dialog procedure reads and changes (texts, checks, visibility, the
// list box's lines and selection) and what the dialog window draws. Operations on a control id the dialog
// lacks do nothing and read as empty or unchecked, as they do on a dialog built from a smaller layout.
#pragma once
#include "setup/dialog_template.h"

#include <cstdint>
#include <string>
#include <vector>

enum class ControlKind : uint8_t {
    PushButton,
    DefaultPushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    Text,
    ListBox,
    Other,
};

enum class TextAlign : uint8_t { Left, Centre, Right };

struct DialogControl
{
    uint16_t id = 0;
    ControlKind kind = ControlKind::Other;
    TextAlign align = TextAlign::Left;
    int32_t x = 0, y = 0, cx = 0, cy = 0; // dialog units
    uint32_t style = 0;
    std::string text;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    bool groupStart = false;
    // List boxes.
    std::vector<std::string> lines;
    int32_t selection = -1;
    int32_t topLine = 0;
    std::vector<int32_t> tabStops; // dialog units
};

class DialogModel
{
public:
    DialogModel() = default;
    explicit DialogModel(const DialogTemplate& source);

    DialogControl* Find(uint16_t id);
    const DialogControl* Find(uint16_t id) const;
    std::vector<DialogControl>& Controls() { return controls_; }
    const std::vector<DialogControl>& Controls() const { return controls_; }

    bool Has(uint16_t id) const { return Find(id) != nullptr; }
    std::string GetText(uint16_t id) const;
    void SetText(uint16_t id, const std::string& text);
    bool IsChecked(uint16_t id) const;
    void SetChecked(uint16_t id, bool checked);
    // Checks a radio button and clears the others of its group (from the group's first button to the next).
    void CheckRadio(uint16_t id);
    bool IsVisible(uint16_t id) const;
    void Hide(uint16_t id);

    // List box operations.
    void ResetList(uint16_t id);
    void AddLine(uint16_t id, const std::string& line);
    int32_t GetSelection(uint16_t id) const;
    void SetSelection(uint16_t id, int32_t index);
    void SetTabStops(uint16_t id, std::vector<int32_t> stops);

    // The dialog as a whole.
    std::string caption;
    int32_t width = 0, height = 0; // dialog units
    uint16_t pointSize = 8;
    std::string faceName;
    bool enabled = true;
    bool ended = false;
    int32_t result = 0;
    void End(int32_t value)
    {
        ended = true;
        result = value;
    }

private:
    std::vector<DialogControl> controls_;
};
