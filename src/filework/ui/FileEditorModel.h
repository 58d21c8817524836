#pragma once
// TFileEditorModel: what the tag editor frame decides, without widgets. It edits chosen fields
// of a selection of catalogue items on a private buffer of copies (the catalogue and its views
// see nothing until a write), in groups: the items that share the text of the master field
// (by default the file path, so one group per item) are edited together.
//
// A group's value of a field is the text of its first item; the field is mixed when the items
// of the group differ. An edit of a group writes the typed text to every item of the group;
// a field nobody edits keeps each item's own value, also in the files.
//
// Writing: every buffered item whose edited fields differ from its catalogue item is written
// into its file by a tag-write run (which pauses the player around the playing file). Only
// the items whose file was written take the new values in the catalogue, as one undo step; an
// item whose write failed keeps its catalogue values (those of its file) and its edits in the
// buffer, and its file is named in the result. Values the catalogue takes from elsewhere
// meanwhile reach the fields nobody edited here. Undo puts the values of the last write back
// and writes them into the files the same way.
//
// Thread rules: main thread only; the write run's worker touches only its own buffer.

#include "catalogue/KXDBUndoList.h"
#include "catalogue/KXDataBaseBuffer.h"
#include "filework/KXTagRuns.h"
#include "items/KXFields.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TCustomKXDataSet;

// The fields the main window's tag editor shows: those the tag plug-ins write.
const TFieldSet& TagEditorDefaultFields();
// Fields whose editors take digits only; date fields; long-text fields; fields a user may edit.
bool IsNumericEditorField(TFields field);
bool IsDateEditorField(TFields field);
bool IsMultiLineEditorField(TFields field);
bool IsEditableEditorField(TFields field);
// Fields whose editors complete the typed text from the values the catalogue already holds.
bool OffersValueList(TFields field);

struct TFileEditorWriteResult
{
    int Written = 0;          // items whose files took the new values
    QStringList FailedFiles;  // paths of the files that could not be written, in catalogue order
};

// The tag-write run, telling which buffered items were written.
class TFileEditorWriteRun : public TDBTagWriteThread
{
public:
    using TDBTagWriteThread::TDBTagWriteThread;
    bool Written(int index) const { return index < int(FDone.size()) && FDone[size_t(index)]; }
};

class TFileEditorModel
{
public:
    TFileEditorModel(TCustomKXDataSet& dataSet, const TDBFieldIDList& items, TFields masterField = fkxFilePath,
                     const TFieldSet& fields = TagEditorDefaultFields());
    ~TFileEditorModel();
    TFileEditorModel(const TFileEditorModel&) = delete;
    TFileEditorModel& operator=(const TFileEditorModel&) = delete;

    TCustomKXDataSet& DataSet() const { return FDataSet; }
    TKXDataBaseBuffer& Buffer() const { return *FBuffer; }
    const TFieldSet& Fields() const { return FFields; }
    TFields MasterField() const { return FMasterField; }
    void SetMasterField(TFields field);

    // --- groups ---
    int GroupCount() const { return int(FGroups.size()); }
    QString GroupTitle(int group) const;
    // The buffer's items of the group (empty outside the groups).
    const TDBFieldIDList& GroupItems(int group) const;
    // Rebuilds the groups from the buffer's current values; returns the index of the group
    // whose title is keepTitle, else 0 (-1 without groups).
    int RebuildGroups(const QString& keepTitle = QString());

    QString Value(int group, TFields field) const;
    bool IsMixed(int group, TFields field) const;

    // --- edits of the buffer; each returns whether any value changed ---
    // Writes text to the field of every item of the group; false also when it does not parse.
    bool SetValue(int group, TFields field, const QString& text);
    // Writes text to the field of every edited item.
    bool CopyToAll(TFields field, const QString& text);
    // The letter-case command (1 to 8) on each item's own value of the field.
    bool ChangeCase(TFields field, uint8_t mode);
    // Each item's value of each field loses its first leftCut and last rightCut characters;
    // with doTrim its runs of spaces are compacted and its ends trimmed.
    bool StringCut(int leftCut, int rightCut, bool doTrim, const TFieldSet& fields);
    // Every occurrence of find (or, with wholeWord, a value equal to it) is replaced in each
    // item's value of each field, from group fromGroup on.
    bool ReplaceAll(const QString& find, const QString& replace, bool caseSens, bool wholeWord,
                    const TFieldSet& fields, int fromGroup = 0);
    // A place in the groups' values: group, index into the searched fields, character.
    struct TFindPlace
    {
        int Group = 0;
        int Field = 0;
        int Pos = 0;
    };
    // Moves place to the next occurrence of find at or after it in the groups' values (the
    // first item's) of the fields; with wholeWord the whole value must equal find. False when
    // none follows.
    bool FindNext(const QString& find, bool caseSens, bool wholeWord, const TFieldSet& fields,
                  TFindPlace& place) const;
    // Fills fields from the source field (the path without its extension for fkxFilePath) by a
    // file-name template, for the group or for every group; only into editable fields among
    // allowed. A group whose text does not match is left alone. Raises EKXError for a template
    // the template language does not know.
    bool DoFNToTag(const QString& shablon, TFields fromField, int group, bool applyToAll, const TFieldSet& allowed);
    // The fields' values of the group's items (every item when group is -1) again from the
    // catalogue.
    void Restore(int group, const TFieldSet& fields);

    // --- writing ---
    // The buffered items with edited fields that differ from the catalogue.
    TDBFieldIDList ChangedItems() const;
    bool HasChanges() const { return !ChangedItems().empty(); }
    // Starts the write run of the changed items; onDone runs on this thread after the
    // catalogue has taken the written values. False (onDone not called) when nothing changed
    // or a write is running.
    bool Write(std::function<void(const TFileEditorWriteResult&)> onDone);
    bool IsWriting() const { return FWriting; }
    // Tells the user which files could not be written, through the question service.
    static void ReportWriteResult(const TFileEditorWriteResult& result);

    // Reads the tags of the group's files again (into the catalogue and the buffer); onDone
    // runs when the read has ended. False when the group is empty or a run is going.
    bool Reread(int group, std::function<void()> onDone);
    // Hands the group's items to the plug-ins' album-art editor; false when none has one.
    bool EditAlbumArt(int group);
    // Shows the group's first file in the file manager. A missing file is flagged as a broken
    // link. A file on a removable disc that no drive holds is asked for through the
    // catalogue's insert-disc question first; when the disc is not inserted nothing is
    // flagged, since the file may well be on it.
    enum TExplorerResult : uint8_t { erShown, erMissing, erNoDisc, erNoItem };
    TExplorerResult ShowInExplorer(int group);
    // The distinct non-empty values of the field over the whole catalogue, sorted without
    // regard to case.
    QStringList FieldValues(TFields field) const;

    // After the catalogue changed values of the edited items: fields nobody edited here have
    // taken the catalogue's new values.
    std::function<void()> OnParentChanged;

    bool CanUndo() const { return FUndo && FUndo->Count() > 0 && !FWriting; }
    // Puts the values of the last write into the buffer and writes them (as Write).
    bool Undo(std::function<void(const TFileEditorWriteResult&)> onDone);

private:
    struct TChange
    {
        TDBFieldID Source;
        TFieldSet Fields;
    };
    TDBFieldID SourceOf(TDBFieldID copy) const;
    TDBFieldIDList SourcesOf(const TDBFieldIDList& copies) const;
    TDBFieldID CopyOf(TDBFieldID source) const;
    std::vector<TChange> Changes() const;
    // Converts each item's value of the fields in groups from fromGroup on.
    bool ConvertValues(const TFieldSet& fields, int fromGroup, const std::function<QString(const QString&)>& convert);
    void FinishWrite(const std::vector<TChange>& changes);
    // Records an edit of the field of the buffer's item: only edited fields are ever written,
    // so a value another view changes meanwhile is not put back.
    void Touch(TDBFieldID copy, TFields field) { FTouched.insert({copy, int(field)}); }
    bool Touched(TDBFieldID copy, TFields field) const { return FTouched.contains({copy, int(field)}); }

    class TParentListener;
    // Brings the catalogue's values of fields nobody edited into the buffer.
    void FollowParent();

    TCustomKXDataSet& FDataSet;
    std::unique_ptr<TKXDataBaseBuffer> FBuffer;
    std::unique_ptr<TParentListener> FListener;
    TFields FMasterField;
    TFieldSet FFields;
    std::vector<QString> FGroupTitles;
    std::vector<TDBFieldIDList> FGroups;
    std::unique_ptr<TFileEditorWriteRun> FRun;
    std::unique_ptr<TDBTagReaderThread> FReadRun;
    std::unique_ptr<TKXDBUndoList> FUndo;
    std::function<void(const TFileEditorWriteResult&)> FOnWriteDone;
    bool FWriting = false;
    QSet<std::pair<TDBFieldID, int>> FTouched;
};
