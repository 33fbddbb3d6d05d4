#pragma once
#include <QString>
#include <vector>

// The page rows (indices into PageRows(), which are also the RowControls slots) that a
// search finds, in page order. A row matches when its caption ("M04.01 Supply Air P-zone")
// or the text of its working value ("5000 m3/h") holds `query`, case aside; a menu number
// may also be written short ("M4", "m4.1" for M04, M04.01). With `changedOnly`, only the rows that "Send" would
// change (PendingSendChanges); then an empty query finds every one of them. Without it an
// empty query finds nothing.
std::vector<int> SearchPageRows(const QString& query, bool changedOnly);
