/*
 * Moves the general settings between the fields of TKXMainSettings and the registry through one
 * table, whose rows pair a stored name with a pointer to member. The pointer's type picks the
 * accessor, so Load and Save walk the same rows and a setting added there is read and written
 * alike. DBFileName, PageIndex and Palyer stand outside the table because Save writes them under
 * conditions. The two Apply methods then copy loaded fields to the engine and to an add run, so
 * they belong after Load. ExpandEnvText stands apart and uses none of this.
 */
#include "mainwindow/KXMainSettings.h"

#include "browse/KXFinder.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXDataBaseStream.h"
#include "catalogue/KXInPlaceWriter.h"
#include "filework/KXAddFilesRun.h"
#include "filework/KXPlugInManager.h"

#include <QRegularExpression>

#include <variant>

namespace {

// Lists are kept as one text value, one entry a line.
struct TLines
{
    // Wrapped in a struct, the pointer to a list lands in the final else of both visitors, which
    // reach the field through member.Member.
    QStringList TKXMainSettings::*Member;
};

struct TValue
{
    const char16_t* Name;
    std::variant<bool TKXMainSettings::*, int TKXMainSettings::*, QString TKXMainSettings::*, TLines> Member;
    // When false, Save passes the row over and the stored value stays as it is, though Load still
    // reads it.
    bool Written = true;
};

const QString Section; // the values stand in the root key itself

// The names are the keys of settings already stored, so their spelling must stay: under a changed
// name Load would find nothing and keep the field's default. Field and name may differ, as in the
// two cover sizes. The table is built once, on the first call.
const std::vector<TValue>& Values()
{
    using S = TKXMainSettings;
    static const std::vector<TValue> values = {
        {u"TotalCmdUse", &S::TotalCmdUse},
        {u"TotalCmdPlacement", &S::TotalCmdPlacement},
        {u"TotalCmdNeedSetRihtPanel", &S::TotalCmdNeedSetRihtPanel},
        {u"", &S::TotalCmdRightPanel},
        {u"DefShrinkMode", &S::DefShrinkMode},
        {u"KXMainData.KXDataSet.AlbumCoverCashe.Width", &S::AlbumCoverWidth},
        {u"KXMainData.KXDataSet.AlbumCoverCashe.Height", &S::AlbumCoverHeight},
        {u"ShowAlbumArtAtLastDirLevel", &S::ShowAlbumArtAtLastDirLevel},
        {u"AdTxtFmt", &S::AdTxtFmt},
        {u"DBAutoSaveAllTime", &S::DBAutoSaveAllTime},
        {u"LeftMultiDock", &S::LeftMultiDock},
        {u"RightMultiDock", &S::RightMultiDock},
        {u"BottomMultiDock", &S::BottomMultiDock},
        {u"TBXAlignmentPanel2", &S::TBXAlignmentPanel2},
        {u"RefreshFileTypeOnStartup", &S::RefreshFileTypeOnStartup, false},
        {u"MinimizeToTrayIfPlayerActive", &S::MinimizeToTrayIfPlayerActive},
        {u"MinimizeToTray", &S::MinimizeToTray},
        {u"ForceOpenFileName", &S::ForceOpenFileName},
        {u"ForceOpenFile", &S::ForceOpenFile},
        {u"Recent files", TLines{&S::RecentFiles}},
        {u"FindList", TLines{&S::FindList}},
        {u"BottomPanelPage", &S::BottomPanelPage},
        {u"DBAutoSave", &S::DBAutoSave},
        {u"CurTheme", &S::CurTheme},
        {u"VolumeMode", &S::VolumeMode},
        {u"AutoFillfkxAlbumArtist", &S::AutoFillfkxAlbumArtist},
        {u"AutoFillfkxAlbumType", &S::AutoFillfkxAlbumType},
        {u"AutoFillfkxGenreTree", &S::AutoFillfkxGenreTree},
        {u"AutoFillfkxLang", &S::AutoFillfkxLang},
        {u"AutoFillFieldsOnUpdate", &S::AutoFillFieldsOnUpdate},
        {u"AutoTagOnUpdate", &S::AutoTagOnUpdate},
        {u"AddUncnownPlayedFileToDB", &S::AddUncnownPlayedFileToDB},
        {u"AutoDeleteDeadOnUpdate", &S::AutoDeleteDeadOnUpdate},
        {u"ZpBackground", &S::ZpBackground},
        {u"RenameDlgNoRename", &S::RenameDlgNoRename},
        {u"AutoCheckUpdates", &S::AutoCheckUpdates},
        {u"KXPlayerTrackBarWidth", &S::KXPlayerTrackBarWidth},
        {u"KXVolumeTrackBarWidth", &S::KXVolumeTrackBarWidth},
        {u"FindEditWidth", &S::FindEditWidth},
        {u"TBXFrameBox1Width", &S::TBXFrameBox1Width},
        {u"StructTreePage", &S::StructTreePage},
        {u"DoAutoUpdate", &S::DoAutoUpdate},
        {u"AutoUpdateInterval", &S::AutoUpdateInterval},
        {u"KXDBShowHiden", &S::KXDBShowHiden},
        {u"KXDBShowCensured", &S::KXDBShowCensured},
        {u"ExtBlackList", &S::ExtBlackList},
        {u"ArtistIgnorPrefics", &S::ArtistIgnorPrefics},
        {u"KXFileDirectAccesWrite", &S::KXFileDirectAccesWrite},
        {u"KXUseBacupFiles", &S::KXUseBacupFiles},
    };
    // A row of a new value type needs another alternative in the variant and a branch of its own
    // in both Load and Save.
    return values;
}

// The list {"a", "b"} is stored as "a\r\nb". An entry that itself holds a line break comes back
// from TextLines as two.
QString LinesText(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")); }

QStringList TextLines(const QString& text)
{
    // Both line ends are accepted, and matching "\r\n" as a whole keeps a stray "\r" off the
    // entry. Empty parts are dropped, so "a\r\n\r\nb" gives two entries, not three.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n")), Qt::SkipEmptyParts);
    return lines;
}

} // namespace

// The field's present value is passed as the default of each read, so whatever was preset before
// the call survives a missing entry. Palyer is not read back.
void TKXMainSettings::Load(const TRegIniFile& ini)
{
    DBFileName = ini.ReadString(Section, QStringLiteral("DBFileName"), DBFileName);
    PageIndex = ini.ReadInteger(Section, QStringLiteral("PageIndex"), PageIndex);
    for (const TValue& value : Values()) {
        const QString name = QString::fromUtf16(value.Name);
        // The lambda is compiled once for each alternative of the variant. The branches must be
        // "if constexpr", since with a plain "if" the calls for the other types would have to
        // compile too.
        std::visit(
            [&](auto member) {
                using T = decltype(member);
                if constexpr (std::is_same_v<T, bool TKXMainSettings::*>)
                    this->*member = ini.ReadBool(Section, name, this->*member);
                else if constexpr (std::is_same_v<T, int TKXMainSettings::*>)
                    this->*member = ini.ReadInteger(Section, name, this->*member);
                else if constexpr (std::is_same_v<T, QString TKXMainSettings::*>)
                    this->*member = ini.ReadString(Section, name, this->*member);
                else
                    this->*member.Member = TextLines(ini.ReadString(Section, name, LinesText(this->*member.Member)));
            },
            value.Member);
    }
}

void TKXMainSettings::Save(TRegIniFile& ini) const
{
    // An empty name is not written, so the catalogue name stored earlier stays in the key for the
    // next start. The same goes for an empty Palyer below.
    if (!DBFileName.isEmpty())
        ini.WriteString(Section, QStringLiteral("DBFileName"), DBFileName);
    if (HasActivePage)
        ini.WriteInteger(Section, QStringLiteral("PageIndex"), PageIndex);
    if (!Palyer.isEmpty())
        ini.WriteString(Section, QStringLiteral("Palyer"), Palyer);
    for (const TValue& value : Values()) {
        if (!value.Written)
            continue;
        const QString name = QString::fromUtf16(value.Name);
        std::visit(
            [&](auto member) {
                using T = decltype(member);
                if constexpr (std::is_same_v<T, bool TKXMainSettings::*>)
                    ini.WriteBool(Section, name, this->*member);
                else if constexpr (std::is_same_v<T, int TKXMainSettings::*>)
                    ini.WriteInteger(Section, name, this->*member);
                else if constexpr (std::is_same_v<T, QString TKXMainSettings::*>)
                    ini.WriteString(Section, name, this->*member);
                else
                    ini.WriteString(Section, name, LinesText(this->*member.Member));
            },
            value.Member);
    }
}

// Although const, the method changes state outside the struct: two option variables, the
// catalogue, the plug-ins' list and the finder's prefixes. Calling it again replaces the earlier
// values.
void TKXMainSettings::ApplyToEngine(TKXDataBase& dataBase, TKXPlugInManager& plugIns) const
{
    OptDirectFileWrite = KXFileDirectAccesWrite;
    OptUseBackupFiles = KXUseBacupFiles;
    dataBase.SetShowHiden(KXDBShowHiden);
    dataBase.SetShowCensured(KXDBShowCensured);
    plugIns.FileSupport().ExtBlackList().SetText(ExtBlackList);
    // Prefixes are trimmed and lowered and blank lines are left out: "The\r\n  DJ \r\n" becomes
    // {"the", "dj"}. The leading "::" below is needed because the field of the same name hides the
    // global list.
    QStringList prefixes;
    for (const QString& line : TextLines(ArtistIgnorPrefics))
        if (!line.trimmed().isEmpty())
            prefixes << line.trimmed().toLower();
    ::ArtistIgnorPrefics = prefixes;
}

// Copies the switches as they stand at the call, so a setting changed later does not reach a run
// already prepared.
void TKXMainSettings::ApplyToAddRun(TDBAddFilesThread& run) const
{
    run.FileNameToTag = AutoTagOnUpdate;
    run.AutoFill.OnUpdate = AutoFillFieldsOnUpdate;
    run.AutoFill.AlbumArtist = AutoFillfkxAlbumArtist;
    run.AutoFill.AlbumType = AutoFillfkxAlbumType;
    run.AutoFill.GenreTree = AutoFillfkxGenreTree;
    run.AutoFill.Lang = AutoFillfkxLang;
}

// With HOME set to /home/u and NOPE unset, " %HOME%/a %NOPE%" gives "/home/u/a %NOPE%". A variable
// that is set but empty expands to nothing. Inserted values are not searched again, and "%%" stays
// because a reference needs at least one character between the signs.
QString ExpandEnvText(const QString& text)
{
    static const QRegularExpression reference(QStringLiteral("%([^%]+)%"));
    QString result;
    // Where the previous reference ended; the plain text from here to the next match is copied
    // unchanged.
    qsizetype last = 0;
    auto match = reference.globalMatch(text);
    while (match.hasNext()) {
        const QRegularExpressionMatch m = match.next();
        result += text.mid(last, m.capturedStart() - last);
        const QByteArray name = m.captured(1).toLocal8Bit();
        result += qEnvironmentVariableIsSet(name.constData()) ? qEnvironmentVariable(name.constData()) : m.captured(0);
        last = m.capturedEnd();
    }
    result += text.mid(last);
    return result.trimmed();
}
