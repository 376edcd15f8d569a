#pragma once

#include <string>

// The folders the add-in keeps its files in: the per-user data folder with
// its first-use copies of the install files, the documents folder and
// temporary files.
namespace quillfen::MSpecialFolders {

// The current user's application-data folder, without a trailing separator
// (the documents folder when the system cannot tell).
std::string GetAppDataPath();
// The current user's documents folder, without a trailing separator; "c:"
// when the system cannot tell.
std::string GetMyDocumentsPath();
// The symbol list to use, copied from the install folder on first use;
// empty when there is none.
std::string GetIniFilePath();
// Where the user's copy of one of the add-in's files (fileName, as
// "symbols.ini") belongs, whether it is there or not.
std::string GetUserFilePath(const std::string& fileName);
// The configuration file to use, as GetIniFilePath. FileExisted becomes true
// when the user's file was there, false when it had to be copied; it keeps
// its value when the function fails before it looks.
std::string GetCfgFilePath(bool& FileExisted);
// A new empty file in the temporary folder, made exclusively; empty on
// failure.
std::string CreateTempFile(const std::string& Prefix);
// Install data the add-in cannot do without is missing or damaged: shows
// the text that names it (`what`) with the remedy in the critical box
// "Cannot Locate Critical File".
void ShowInstallFileProblem(const std::string& what);
// Removes the files CreateTempFile made with the prefix that are left in the
// temporary folder by a run killed before it deleted them; a file another
// running program still uses stays. Never raises.
void RemoveLeftoverTempFiles(const std::string& Prefix);
// The text up to its first NUL.
std::string TrimNull(const std::string& text);

}  // namespace quillfen::MSpecialFolders
