#pragma once
// The pictures of the tree image list (TKXMainData::TreeImages) as freedesktop icon names of
// the program's theme, by image index. Fields and tree codes (FieldImageIndex), tree pages,
// play lists, list fillings, page tabs and the "im1\<n>" pictures of the HTML panes all name
// their picture by this index, and stored catalogue files keep it: an index never changes its
// meaning. An index nothing uses holds a plain picture, so that no index draws nothing.
//
// Thread rules: any thread.

#include <QStringList>

// One name per index, from 0 on.
const QStringList& TreeIconNames();
// The name that an index nothing uses holds.
QString UnusedTreeIconName();
