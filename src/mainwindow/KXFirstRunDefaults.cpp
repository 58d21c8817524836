/*
 * Writes the default settings as registry text and imports that text into the hive when needed.
 * DefaultSettingsText collects lines through the Add functions, where each key line opens a
 * section and the values after it belong to that key, so their order matters. Small formatters
 * turn strings, numbers, colours and field lists into the notation of such text.
 * ImportDefaultSettings then chooses between leaving the hive alone, importing, and marking a
 * failure for the next start.
 */
#include "mainwindow/KXFirstRunDefaults.h"

#include "items/KXFields.h"
#include "mainwindow/KXMainSettings.h"
#include "views/colors/KXColors.h"

#include <QStringList>

namespace {

const QString Root = QStringLiteral("HKEY_CURRENT_USER\\") + KorvexRootKey();
const QString PendingValue = QStringLiteral("FirstRunImportPending");

struct TDefaultProfile
{
    const char16_t* Name;
    TKXColorsArray Colors;
};

// Splits a web-style number into its channels: 0x0080FF becomes red 0, green 0x80, blue 0xFF.
constexpr TColor C(uint32_t rgbHex) { return RGBColor(uint8_t(rgbHex >> 16), uint8_t(rgbHex >> 8), uint8_t(rgbHex)); }

// The order of the rows gives the subkey numbers 0, 1 and 2, and the order within a row is that of
// TKXColorsArray; moving an entry changes what is stored where.
const TDefaultProfile Profiles[] = {
    {u"Светлый",
     {C(0xFFFFFF), C(0x000000), C(0x008000), C(0x004000), C(0x0080FF), C(0xCACFFF), C(0x008080), C(0x008040),
      C(0xB4BBFA), C(0x79BCFF), C(0xFFFFF0), C(0x0000A0), C(0xFFBF80), C(0x838383), C(0xFFFFFF)}},
    {u"Темный",
     {C(0x000000), C(0xF2F2F2), C(0xFFFF00), C(0xFFFF00), C(0x954A00), C(0x000040), C(0x0000A0), C(0x0000FF),
      C(0x000040), C(0x800000), C(0x000040), C(0x800000), C(0xFFFF00), C(0x47453A), C(0xFFFF80)}},
    {u"Светлый 2",
     {C(0xFFFFF0), C(0x000040), C(0xAAAA00), C(0x008000), C(0x008080), C(0xFFFFFF), C(0x000080), C(0x0000FF),
      C(0xFFFFFF), C(0x004000), C(0xFFE7A6), SysColorRef(scWindow), C(0x800000), SysColorRef(scButtonShadow),
      C(0xFFFF80)}},
};

// Backslashes are doubled before quotes are escaped; the other way round, the backslashes added
// for the quotes would be doubled too. The text a"b\c becomes "a\"b\\c".
QString Quoted(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

// Two digits a byte, joined by commas: bytes 10 and 255 give hex:0a,ff. The cast keeps bytes above
// 7F from counting as negative.
QString Hex(const QByteArray& bytes)
{
    QStringList parts;
    for (const char byte : bytes)
        parts << QStringLiteral("%1").arg(uint8_t(byte), 2, 16, QLatin1Char('0'));
    return QStringLiteral("hex:") + parts.join(u',');
}

// Eight hexadecimal digits padded with zeros: 128 gives dword:00000080.
QString Dword(uint32_t value) { return QStringLiteral("dword:%1").arg(value, 8, 16, QLatin1Char('0')); }

// Four bytes a colour, lowest first whatever the machine's own byte order: the value 0x00FF8000
// gives 00,80,ff,00.
QByteArray ColorBytes(const TKXColorsArray& colors)
{
    QByteArray bytes;
    for (const TColor color : colors)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((color >> shift) & 0xFF));
    return bytes;
}

// One byte a field in the order given, so a field's number must fit in a byte.
QByteArray FieldBytes(std::initializer_list<TFields> fields)
{
    QByteArray bytes;
    for (const TFields field : fields)
        bytes.append(char(field));
    return bytes;
}

// The empty line separates the section from the one before. Unlike values, a key path stands
// unescaped between its brackets.
void AddKey(QStringList& lines, const QString& key)
{
    lines << QString() << u'[' + key + u']';
}

// Must run directly after the root key's line, or the values would land under another key. Those
// in the table are all strings, even the ones that look like numbers.
void AddRootValues(QStringList& lines)
{
    const std::pair<const char16_t*, const char16_t*> values[] = {
        {u"TotalCmdUse", u"0"}, {u"TotalCmdPlacement", u""}, {u"TotalCmdNeedSetRihtPanel", u"0"},
        {u"DefShrinkMode", u"1"}, {u"KXMainData.KXDataSet.AlbumCoverCashe.Width", u"128"},
        {u"KXMainData.KXDataSet.AlbumCoverCashe.Height", u"128"}, {u"ShowAlbumArtAtLastDirLevel", u"0"},
        {u"DBAutoSaveAllTime", u"0"}, {u"LeftMultiDock", u"1"}, {u"RightMultiDock", u"0"},
        {u"BottomMultiDock", u"0"}, {u"TBXAlignmentPanel2", u"0"}, {u"MinimizeToTrayIfPlayerActive", u"0"},
        {u"MinimizeToTray", u"0"}, {u"ForceOpenFileName", u""}, {u"ForceOpenFile", u"0"}, {u"PageIndex", u"12"},
        {u"BottomPanelPage", u"0"}, {u"DBAutoSave", u"1"}, {u"CurTheme", u"Athen"}, {u"VolumeMode", u"1"},
        {u"KXPlayerTrackBarWidth", u"158"}, {u"KXVolumeTrackBarWidth", u"93"}, {u"FindEditWidth", u"172"},
        {u"TBXFrameBox1Width", u"215"}, {u"MainBK", u"default"},
    };
    lines << QStringLiteral("@=\"\"");
    // A text with a line break can only stand in registry text as the bytes of a string.
    const QString adTxtFmt = TKXMainSettings().AdTxtFmt + QChar(0);
    // The added zero character ends the string within the bytes, two for each UTF-16 unit. Hex
    // writes its own "hex:" prefix, and mid(4) cuts it off because "hex(1):", the string type,
    // already stands there.
    lines << QStringLiteral("\"AdTxtFmt\"=hex(1):") +
                 Hex(QByteArray(reinterpret_cast<const char*>(adTxtFmt.utf16()), adTxtFmt.size() * 2)).mid(4);
    for (const auto& [name, value] : values)
        lines << Quoted(QString::fromUtf16(name)) + u'=' + Quoted(QString::fromUtf16(value));
}

void AddPlugInKeys(QStringList& lines)
{
    AddKey(lines, Root + QStringLiteral("\\plexor"));
    AddKey(lines, Root + QStringLiteral("\\plexor\\act"));
    lines << QStringLiteral("\"WPictAct\"=") + Dword(2) << QStringLiteral("\"WOPictAct\"=") + Dword(1)
          << QStringLiteral("\"AutoGoNext\"=") + Dword(0xFFFFFFFF);
    AddKey(lines, Root + QStringLiteral("\\plexor\\tags"));
    lines << QStringLiteral("\"NeedDelFolderImg\"=") + Dword(1) << QStringLiteral("\"NeedDelTagImg\"=") + Dword(0)
          << QStringLiteral("\"ShowOpt\"=") + Dword(0) << QStringLiteral("\"SaveMode\"=") + Dword(1);
}

// Writes the parent key first, then one numbered subkey a profile; the three blend factors are 128
// in each.
void AddColorProfiles(QStringList& lines)
{
    const QString key = Root + QStringLiteral("\\ColorProfiles");
    AddKey(lines, key);
    lines << QStringLiteral("\"CurentProfile\"=") + Dword(0);
    int index = 0;
    for (const TDefaultProfile& profile : Profiles) {
        AddKey(lines, key + u'\\' + QString::number(index++));
        lines << QStringLiteral("\"ColorsArray\"=") + Hex(ColorBytes(profile.Colors));
        for (const char* factor : {"KXSelectionBlendFactor", "KXGroupBlendFactor", "KXPlayningBlendFactor"})
            lines << Quoted(QString::fromLatin1(factor)) + u'=' + Dword(128);
        lines << QStringLiteral("\"ProfileName\"=") + Quoted(QString::fromUtf16(profile.Name));
    }
}

void AddFinder(QStringList& lines)
{
    AddKey(lines, Root + QStringLiteral("\\KorvexMain\\MainFinder"));
    lines << QStringLiteral("\"Fields\"=") +
                 Hex(FieldBytes({fkxTitle, fkxArtist, fkxAlbum, fkxFileName, fkxFolder, fkxComment}))
          << QStringLiteral("\"FindMode\"=") + Dword(2) << QStringLiteral("\"CaseSens\"=") + Dword(0);
}

} // namespace

// Lines end in CR LF, the last one included. The bytes are UTF-8, so whatever imports them must
// read the Russian profile names as such.
QByteArray DefaultSettingsText()
{
    QStringList lines{QStringLiteral("Windows Registry Editor Version 5.00")};
    AddKey(lines, Root);
    AddRootValues(lines);
    AddPlugInKeys(lines);
    AddColorProfiles(lines);
    AddFinder(lines);
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

TFirstRunImport ImportDefaultSettings(TRegistryHive& hive, const QByteArray& text)
{
    // An existing root key without the pending mark means settings are already there, and
    // importing would overwrite them. A missing key, or one with the mark, goes on to the import.
    if (hive.KeyExists(Root) && !hive.Value(Root, PendingValue))
        return TFirstRunImport::fiNotNeeded;
    if (hive.Import(text)) {
        // Removed only after success; while the mark stays, each start would import the defaults
        // again over the user's changes.
        hive.DeleteValue(Root, PendingValue);
        return TFirstRunImport::fiImported;
    }
    // Without this mark a root key present at the next start would look like finished settings. If
    // the mark cannot be written and the key is still missing, the test above leads to a new
    // attempt anyway.
    hive.SetValue(Root, TRegValue::String(PendingValue, QStringLiteral("1")));
    return TFirstRunImport::fiFailed;
}
