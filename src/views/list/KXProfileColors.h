#pragma once
// The colours that every catalogue list and tree takes from the current colour profile, as
// colours ready to paint with, and the broadcast that tells them the profile changed. They
// follow the program's colour profiles (views/colors): applying a profile replaces them; until
// one is applied the lists paint with the defaults below.
//
// Thread rules: main thread only.

#include <QColor>
#include <QObject>

struct TKXProfileColors
{
    QColor clKXBackground = QColor(0xFF, 0xFF, 0xFF);
    QColor clKXFont = QColor(0x1E, 0x1E, 0x1E);
    QColor clKXSelectedText = QColor(0xFF, 0xFF, 0xFF);
    QColor clKXDropMarkColor = QColor(0x3D, 0x7E, 0xC6);
    QColor clKXDropTargetColor = QColor(0x9C, 0xC4, 0xEC);
    QColor clKXFocusedSelectionColor = QColor(0x3D, 0x7E, 0xC6);
    QColor clKXGridLineColor = QColor(0xE4, 0xE7, 0xEB);
    QColor clKXSelectionRectangleBlendColor = QColor(0x3D, 0x7E, 0xC6);
    QColor clKXSelectionRectangleBorderColor = QColor(0x2A, 0x5D, 0x97);
    QColor clKXTreeLineColor = QColor(0xA0, 0xA0, 0xA0);
    QColor clKXUnfocusedSelectionColor = QColor(0xB8, 0xC8, 0xDA);
    QColor clKXGroupHightLight = QColor(0xE8, 0xF0, 0xFA);
    QColor clKXPlayningBackGround = QColor(0xFF, 0xE7, 0xA8);
    QColor clKXPlayningColor = QColor(0x9A, 0x3A, 0x00);         // font of the now-playing row
    QColor clKXNotAvaliableFontColor = QColor(0xA0, 0xA0, 0xA0); // font of records without a file
    int KXSelectionBlendFactor = 128;
};

const TKXProfileColors& ListProfileColors();
// Stores the colours and tells every colours client.
void SetListProfileColors(const TKXProfileColors& colors);

// The colours broadcast; a client connects to ColorsChanged.
class TKXColorsBroadcast : public QObject
{
    Q_OBJECT
public:
    static TKXColorsBroadcast& Instance();
Q_SIGNALS:
    void ColorsChanged();
};
