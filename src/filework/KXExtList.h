#pragma once
// A list of file extensions without dots: kept sorted without regard to case, each extension
// once (the first spelling added stays). The empty extension is a member like any other.
//
// Thread rules: none of its own; the owner guards it.

#include <QString>
#include <QStringList>

class TKXExtList
{
public:
    // False when the extension (compared without case) was there already.
    bool Add(const QString& ext);
    void AddAll(const TKXExtList& other);
    bool Remove(const QString& ext);
    void Clear() { FItems.clear(); }

    bool Contains(const QString& ext) const { return IndexOf(ext) >= 0; }
    int IndexOf(const QString& ext) const;
    int Count() const { return int(FItems.size()); }
    const QString& At(int index) const { return FItems.at(index); }
    const QStringList& Items() const { return FItems; }

    // Lines of the registry value "ExtBlackList" (CR LF between extensions); empty lines
    // are dropped.
    QString Text() const;
    void SetText(const QString& text);

private:
    // The position of ext, or where it would go.
    int LowerBound(const QString& ext) const;

    QStringList FItems;
};
