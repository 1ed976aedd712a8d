/*
 * Translates scan codes into translation text keys, tells which keys may not be bound, and finds
 * the modifier held at the moment. Names come from one constant table sorted by code, which
 * FindKeyName searches by halving and KeyNameCode reads by position. The reserved keys and the
 * modifiers are short lists scanned from front to back. Apart from reading the game's KeyState
 * table, nothing here holds or changes state, so the functions can be called in any order.
 */
#include "dialogs/key_names.h"

#include "gameview/input.h"

#include <algorithm>
#include <iterator>

namespace {

// One table row; the code is the sort key and the text key is what a caller hands to the
// translation.
struct KeyNameRow
{
    uint32_t code;
    const char* textKey;
};

// Rows must stay in ascending code order, because FindKeyName searches by halving and would miss
// rows that are out of place. The codes have gaps, such as 0x53 to 0x57. A new row also needs
// kKeyNameCount raised; a count larger than the rows would leave zero rows at the end and break
// the order.
constexpr KeyNameRow kKeyNames[kKeyNameCount] = {
    {0x01, "translateKeyESCAPE"},     {0x02, "translateKey1"},          {0x03, "translateKey2"},
    {0x04, "translateKey3"},          {0x05, "translateKey4"},          {0x06, "translateKey5"},
    {0x07, "translateKey6"},          {0x08, "translateKey7"},          {0x09, "translateKey8"},
    {0x0A, "translateKey9"},          {0x0B, "translateKey0"},          {0x0C, "translateKeyMINUS"},
    {0x0D, "translateKeyEQUALS"},     {0x0E, "translateKeyBACK"},       {0x0F, "translateKeyTAB"},
    {0x10, "translateKeyQ"},          {0x11, "translateKeyW"},          {0x12, "translateKeyE"},
    {0x13, "translateKeyR"},          {0x14, "translateKeyT"},          {0x15, "translateKeyY"},
    {0x16, "translateKeyU"},          {0x17, "translateKeyI"},          {0x18, "translateKeyO"},
    {0x19, "translateKeyP"},          {0x1A, "translateKeyLBRACKET"},   {0x1B, "translateKeyRBRACKET"},
    {0x1C, "translateKeyRETURN"},     {0x1D, "translateKeyLCONTROL"},   {0x1E, "translateKeyA"},
    {0x1F, "translateKeyS"},          {0x20, "translateKeyD"},          {0x21, "translateKeyF"},
    {0x22, "translateKeyG"},          {0x23, "translateKeyH"},          {0x24, "translateKeyJ"},
    {0x25, "translateKeyK"},          {0x26, "translateKeyL"},          {0x27, "translateKeySEMICOLON"},
    {0x28, "translateKeyAPOSTROPHE"}, {0x29, "translateKeyGRAVE"},      {0x2A, "translateKeyLSHIFT"},
    {0x2B, "translateKeyBACKSLASH"},  {0x2C, "translateKeyZ"},          {0x2D, "translateKeyX"},
    {0x2E, "translateKeyC"},          {0x2F, "translateKeyV"},          {0x30, "translateKeyB"},
    {0x31, "translateKeyN"},          {0x32, "translateKeyM"},          {0x33, "translateKeyCOMMA"},
    {0x34, "translateKeyPERIOD"},     {0x35, "translateKeySLASH"},      {0x36, "translateKeyRSHIFT"},
    {0x37, "translateKeyMULTIPLY"},   {0x38, "translateKeyLMENU"},      {0x39, "translateKeySPACE"},
    {0x3A, "translateKeyCAPITAL"},    {0x3B, "translateKeyF1"},         {0x3C, "translateKeyF2"},
    {0x3D, "translateKeyF3"},         {0x3E, "translateKeyF4"},         {0x3F, "translateKeyF5"},
    {0x40, "translateKeyF6"},         {0x41, "translateKeyF7"},         {0x42, "translateKeyF8"},
    {0x43, "translateKeyF9"},         {0x44, "translateKeyF10"},        {0x45, "translateKeyNUMLOCK"},
    {0x46, "translateKeySCROLL"},     {0x47, "translateKeyNUMPAD7"},    {0x48, "translateKeyNUMPAD8"},
    {0x49, "translateKeyNUMPAD9"},    {0x4A, "translateKeySUBTRACT"},   {0x4B, "translateKeyNUMPAD4"},
    {0x4C, "translateKeyNUMPAD5"},    {0x4D, "translateKeyNUMPAD6"},    {0x4E, "translateKeyADD"},
    {0x4F, "translateKeyNUMPAD1"},    {0x50, "translateKeyNUMPAD2"},    {0x51, "translateKeyNUMPAD3"},
    {0x52, "translateKeyNUMPAD0"},    {0x53, "translateKeyDECIMAL"},    {0x57, "translateKeyF11"},
    {0x58, "translateKeyF12"},        {0x64, "translateKeyF13"},        {0x65, "translateKeyF14"},
    {0x66, "translateKeyF15"},        {0x70, "translateKeyKANA"},       {0x79, "translateKeyCONVERT"},
    {0x7B, "translateKeyNOCONVERT"},  {0x7D, "translateKeyYEN"},        {0x8D, "translateKeyNUMPADEQUALS"},
    {0x90, "translateKeyCIRCUMFLEX"}, {0x91, "translateKeyAT"},         {0x92, "translateKeyCOLON"},
    {0x93, "translateKeyUNDERLINE"},  {0x94, "translateKeyKANJI"},      {0x95, "translateKeySTOP"},
    {0x96, "translateKeyAX"},         {0x97, "translateKeyUNLABELED"},  {0x9C, "translateKeyNUMPADENTER"},
    {0x9D, "translateKeyRCONTROL"},   {0xB3, "translateKeyNUMPADCOMMA"}, {0xB5, "translateKeyDIVIDE"},
    {0xB7, "translateKeySYSRQ"},      {0xB8, "translateKeyRMENU"},      {0xC7, "translateKeyHOME"},
    {0xC8, "translateKeyUP"},         {0xC9, "translateKeyPRIOR"},      {0xCB, "translateKeyLEFT"},
    {0xCD, "translateKeyRIGHT"},      {0xCF, "translateKeyEND"},        {0xD0, "translateKeyDOWN"},
    {0xD1, "translateKeyNEXT"},       {0xD2, "translateKeyINSERT"},     {0xD3, "translateKeyDELETE"},
    {0xDB, "translateKeyLWIN"},       {0xDC, "translateKeyRWIN"},       {0xDD, "translateKeyAPPS"},
};

// Only membership is tested, so the order is free and a repeated entry changes nothing.
constexpr uint32_t kReservedKeys[] = {kScanBack,     kScanEscape,   kScanSysRq,  kScanReturn, kScanLMenu,
                                      kScanRMenu,    kScanLControl, kScanRControl, kScanLShift, kScanRShift,
                                      kScanLMenu,    kScanRMenu,    kScanLWin,   kScanRWin};

// The order is the priority: with left Shift and left Alt both held, left Alt is reported.
constexpr uint32_t kModifierKeys[] = {kScanLMenu, kScanRMenu, kScanLControl, kScanRControl, kScanLShift, kScanRShift};

} // namespace

// The search lands on the first row whose code is not below the wanted one, so the code must still
// be compared: 0x54 lands on the row of 0x57 and gives nullptr. A code above the last row, such as
// 0xFF, lands on the end, which is tested before the row is read.
const char* FindKeyName(uint32_t code)
{
    const auto* end = std::end(kKeyNames);
    const auto* it = std::lower_bound(std::begin(kKeyNames), end, code,
                                      [](const KeyNameRow& row, uint32_t c) { return row.code < c; });
    return it != end && it->code == code ? it->textKey : nullptr;
}

// An index outside the table gives 0, which no row uses as its code, so a caller can tell it from
// a key.
uint32_t KeyNameCode(int32_t index)
{
    return index >= 0 && index < kKeyNameCount ? kKeyNames[index].code : 0;
}

int32_t IsReservedKey(uint32_t code)
{
    return std::find(std::begin(kReservedKeys), std::end(kReservedKeys), code) != std::end(kReservedKeys) ? 1 : 0;
}

// The answer is a scan code, not a bit mask, so a binding can hold one modifier at most. Bit 0x80
// of a key's state byte marks it as held; the other bits are ignored.
uint32_t FindFirstHeldModifier()
{
    for (uint32_t code : kModifierKeys)
        if (KeyState[code] & 0x80)
            return code;
    return 0;
}
