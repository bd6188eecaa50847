#pragma once
// Excel workbooks: the first sheet's cells as text, as the spreadsheet shows
// them. .xlsx through libzip and Qt's XML reader; the older .xls through
// libfreexl. Both keep to the table limits and say in Chinese why a file
// cannot be read.
#include "core/tablefile.h"

namespace lanqi {

TableFile readXlsx(const QByteArray &bytes, const std::atomic_bool *cancel = nullptr);

// libfreexl, the system's, does not survive every damaged .xls (fuzzing
// finds reads past its buffers that end the process). So the programs read an
// .xls in a process of their own: readXls runs the program itself with
// "--read-xls PATH" once useXlsHelper() names it, and a crash there is a
// refused table here. Without a helper (tests, fuzzing) it reads in process.
TableFile readXls(const QString &path, const std::atomic_bool *cancel = nullptr);
TableFile readXlsInProcess(const QString &path, const std::atomic_bool *cancel = nullptr);
void useXlsHelper(const QString &program);
// Called first thing in main(): with "--read-xls PATH" it reads the file,
// writes the table to standard output and returns the exit code; otherwise
// -1, and main() goes on.
int xlsHelperMain(int argc, char *argv[]);

// A number as a cell of the given format code shows it: General shows up to
// 15 significant digits; "0.00", "#,##0", "0%" and the like their decimals,
// grouping and percent; dates and times as 2024/1/5 and 9:05.
QString numberAsShown(double value, const QString &formatCode);
// The format code of one of Excel's built-in number formats; empty for
// General and for ids it does not know.
QString builtinNumberFormat(int id);

} // namespace lanqi
