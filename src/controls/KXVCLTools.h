#pragma once
// Window helpers shared by the dialogs and tool windows: where the user left a window is
// remembered per window class in the registry, a row of buttons is lined up at the lower right
// of a panel with one common width, and the form holding a control is found.
//
// Stored placement: HKEY_CURRENT_USER, key RootKey + "\FormsPositions", value named by the
// caller or else after the form's class, binary, 44 bytes of eleven little-endian Int32:
//
//   offset  field
//   0       length (44)
//   4       flags
//   8       show command (1 normal, 2 minimised, 3 maximised)
//   12, 16  minimised position x, y (-1 when none)
//   20, 24  maximised position x, y (-1 when none)
//   28..40  normal position: left, top, right, bottom
//
// Thread rules: main thread only.

#include <QList>
#include <QString>

class QWidget;

// The first window (top-level widget) from control up through its parents; nil for none.
QWidget* ParentFormOf(QWidget* control);
// The form's top-left so that it stands in the middle of the primary screen.
void CenterFormOnScreen(QWidget* form);
// The width a control needs for its caption: text width + 20 for a push button, + 10 for
// another button (drawn by us), else its current width.
int RequiredButtonWidth(QWidget* control);
// Every control gets the largest required width, at least 75.
void EqualizeButtonWidths(const QList<QWidget*>& buttons);
// Equalises, then puts the first button Margin from the container's right and Margin (twice
// that with doubleBottom) from its bottom, and every further one Margin to the left of the one
// before it, at the same top.
void PlaceButtons(QWidget* container, const QList<QWidget*>& buttons, bool doubleBottom, int margin);

// Raises EKXError when the key cannot be opened or created.
void SaveWindowPos(QWidget* form, const QString& rootKey, const QString& valueName = QString());
// Applies the stored placement; centres the form when the key or value is missing or the
// placement cannot be applied. A value of another type or longer than 44 bytes raises the
// registry's read error.
void LoadWindowPos(QWidget* form, const QString& rootKey, const QString& valueName = QString());
