#pragma once
// The catalogue document as the lists it owns see it. The document itself belongs to the
// views; a list bound to one reports its changes through the document's catalogue, with the
// document as Data1.
//
// Thread rules: main thread only.

class TKXDataBase;

class IKXCatalogueDocument
{
public:
    virtual ~IKXCatalogueDocument() = default;
    // The document's catalogue; null while it has none.
    virtual TKXDataBase* DocumentDataBase() const = 0;
};
