#pragma once
// The letter-case check: makes every stored path of the catalogue spell its folders and file
// name as the file system does (TKXDataBase::CheckFSRegistry: a name that differs only in case
// is the file when exactly one such entry exists; disc and network paths stay as they are).
// The path updates themselves record nothing, so the check then changes the first item's play
// count up and back down: the catalogue counts as changed and is saved with the new spelling.
// Its progress window is filework/ui/RegCheckDlg.h.
//
// Thread rules: main thread only.

#include <functional>

class TKXDataBase;

// progress(max, position) comes after every tenth item (position divisible by 10); document is
// Data1 of the closing reason-25 broadcast.
void CheckStoredFileNamesCase(TKXDataBase& db, void* document,
                              const std::function<void(int max, int position)>& progress = {});
