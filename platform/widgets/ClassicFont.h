#pragma once
#include <QFont>
#include <QStringList>

// The windows' font: MS Sans Serif where it is installed, else a sans serif of
// Arial's metrics (Liberation Sans on Linux), whose narrow letters keep the
// long parameter names within their place beside the value fields.
QFont ClassicFont(int pointSize);
