/*
 * Walks the nested atoms of an MP4 file into one flat list in which each entry names its parent by
 * index, then finds atoms by path and reads their contents. A parent is appended before its
 * children, which lets FindAtom search forward only. Reads go through TMp4Source; once the walk
 * meets the top-level "moov", small reads inside it are served from one kept piece of the file.
 */
#include "Mp4Atoms.h"

#include "ByteView.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Some literals are split after \xA9 because a following A, a, c or d would count as another hex
// digit.
constexpr const char* ContainerTypes[] = {
    "moov", "trak", "tref", "edts", "mdia", "minf", "dinf", "stbl", "mvex", "moof", "traf", "mfra",
    "meta", "ipro", "sinf", "xml ", "bxml", "udta", "skip", "ilst",
    // the items of the tag list hold their "data" atoms
    "\xA9nam", "\xA9" "ART", "\xA9wrt", "\xA9" "alb", "\xA9" "day", "\xA9too", "\xA9" "cmt", "\xA9gen", "gnre",
    "trkn", "\xA9grp", "disk", "cpil", "tmpo", "covr", "----",
};

// The key has the machine's byte order, so it is good only for comparing with other keys. Type
// needs four readable bytes.
uint32_t TypeKey(const char* Type)
{
    uint32_t key;
    std::memcpy(&key, Type, 4);
    return key;
}

// Every atom of the walk is looked up here: the types are compared as 32-bit numbers.
bool IsContainer(const TMp4Atom& Atom)
{
    static const auto keys = [] {
        std::array<uint32_t, std::size(ContainerTypes)> made{};
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = TypeKey(ContainerTypes[i]);
        return made;
    }();
    const uint32_t key = TypeKey(Atom.Type);
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

} // namespace

bool TMp4Atom::Is(const char* Name) const
{
    return TypeKey(Type) == TypeKey(Name);
}

QByteArray TMp4Source::Read(int64_t Offset, int64_t Length) const
{
    QByteArray scratch;
    const TByteView view = View(Offset, Length, scratch);
    // A view that lies outside scratch is copied, since the next read may replace the kept piece
    // under it.
    return view.Data() == scratch.constData() ? scratch : view.ToByteArray();
}

TByteView TMp4Source::View(int64_t Offset, int64_t Length, QByteArray& Scratch) const
{
    if (Offset < FCacheStart || Offset >= FCacheEnd)
        return FFile.ReadView(Offset, Length, Scratch);
    // Reads stop at the end of the cached range: with FCacheEnd 1000, 16 bytes asked for at 992
    // give 8, so callers check the size they got.
    const int64_t length = std::max<int64_t>(std::min(Length, FCacheEnd - Offset), 0);
    const int64_t pieceEnd = FPieceStart + FPiece.size();
    if (Offset >= FPieceStart && Offset + length <= pieceEnd)
        return TByteView(FPiece.constData() + (Offset - FPieceStart), qsizetype(length));
    // A large read bypasses the piece and leaves it in place for the small reads that follow.
    if (length > PieceBytes) {
        Scratch = FFile.Read(Offset, length);
        return TByteView(Scratch);
    }
    FPiece = FFile.Read(Offset, std::min(PieceBytes, FCacheEnd - Offset));
    FPieceStart = Offset;
    return TByteView(FPiece.constData(), std::min<qsizetype>(FPiece.size(), qsizetype(length)));
}

// Only marks the range; View reads the first piece when asked. A range above MaxCached leaves the
// earlier one in force.
void TMp4Source::Cache(int64_t Offset, int64_t Length)
{
    if (Length > MaxCached)
        return;
    FCacheStart = Offset;
    FCacheEnd = Offset + Length;
    FPiece.clear();
    FPieceStart = 0;
}

void ReadAtomTree(const TFileHandle& File, TMp4AtomList& List, int Parent, int64_t Start, int64_t End)
{
    TMp4Source source(File);
    ReadAtomTree(source, List, Parent, Start, End);
}

void ReadAtomTree(TMp4Source& File, TMp4AtomList& List, int Parent, int64_t Start, int64_t End)
{
    int64_t at = Start;
    while (at + 8 <= End && List.size() < MaxMp4Atoms) {
        QByteArray scratch;
        const TByteView view = File.View(at, 16, scratch);
        if (!view.Has(0, 8))
            return;
        TMp4Atom atom;
        atom.Start = at;
        atom.Parent = Parent;
        atom.SizeField = view.U32BE(0);
        std::memcpy(atom.Type, view.Data() + 4, 4);
        // Size 0 means the atom runs to End, so it is the last of its level; its children are not
        // walked.
        if (atom.SizeField == 0) {
            atom.Size = End - at;
        } else if (atom.SizeField == 1) {
            if (!view.Has(8, 8))
                return;
            // A value beyond the signed range turns negative and is refused by the size check
            // below.
            atom.Size = int64_t(uint64_t(view.U32BE(8)) << 32 | view.U32BE(12));
            atom.HeaderSize = 16;
        } else {
            atom.Size = atom.SizeField;
        }
        if (atom.Is("uuid")) {
            atom.UUID = File.Read(at + atom.HeaderSize, 16);
            atom.HeaderSize += 16;
        } else if (atom.Is("meta")) {
            // Four bytes of version and flags stand before the children; without this step the
            // first child would be read from the wrong place.
            atom.HeaderSize += 4;
        }
        // A size below the header or past the range is damage: nothing after it can be trusted.
        if (atom.Size < atom.HeaderSize || atom.Size > End - at)
            return;
        // Must come before the descent, whose reads are the ones that gain from it.
        if (Parent < 0 && atom.Is("moov"))
            File.Cache(at, atom.Size);
        List.push_back(atom);
        // An index stays right while the recursion appends to List.
        const int self = int(List.size()) - 1;
        if (atom.Size > atom.HeaderSize && atom.SizeField != 0 && IsContainer(atom))
            ReadAtomTree(File, List, self, at + atom.HeaderSize, at + atom.Size);
        if (atom.SizeField == 0)
            return;
        // Size is at least the header's 8 bytes here, so the loop moves forward.
        at += atom.Size;
    }
}

// Follows the first match at each step and does not go back: if the first "trak" lacks the next
// name, a second one is not tried. An empty Path returns Parent.
int FindAtom(const TMp4AtomList& List, std::initializer_list<const char*> Path, int Parent)
{
    size_t from = 0;
    for (const char* name : Path) {
        const auto it = std::find_if(List.begin() + qsizetype(from), List.end(),
                                     [&](const TMp4Atom& a) { return a.Parent == Parent && a.Is(name); });
        if (it == List.end())
            return -1;
        Parent = int(it - List.begin());
        from = size_t(Parent) + 1;
    }
    return Parent;
}

QByteArray AtomContents(const TMp4Source& File, const TMp4Atom& Atom)
{
    return File.Read(Atom.Start + Atom.HeaderSize, Atom.Size - Atom.HeaderSize);
}
