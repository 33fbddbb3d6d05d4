#pragma once
#include "FileAccess.h"
#include "ValueStore.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// The controls file: the 200 control values of ids 0..199 as little-endian signed
// 32-bit words, then a check word: ControlsCheckBase plus the sum of the values,
// modulo 2^32. 804 bytes, no header; bytes after them are never read.

constexpr int ControlsFileSize = ValuesPerBlock * 4 + 4;
// Fixed for every file ever written: changing it makes old files unreadable.
constexpr uint32_t ControlsCheckBase = 0x5658C7A3;

QByteArray EncodeControls(const int32_t* values);
// False, with `values` untouched, unless `bytes` starts with a whole record whose check word holds.
bool DecodeControls(const QByteArray& bytes, int32_t* values);

// Writes through a temporary file, so a failed save leaves any earlier file as it was.
bool SaveControlsFile(const QString& path, const int32_t* values);
FileLoad LoadControlsFile(const QString& path, int32_t* values);
