/*
 * Decides which application the process runs and where its main script lies.
 * ApplicationSearchForProcess() gathers the inputs from the process, and LocateApplication() works
 * from them: a named argument is resolved by LocateFromArgument(), and only without one does
 * LocateInResources() try the places beside the executable. Both end in UseArchive() or
 * UseFolder(), which read the package file for the main script, except that a script named
 * directly is its own main script. The archive_only flag rules out folders and loose scripts on
 * either route.
 */
#include "src/browser/application_locator.h"

#include <optional>

#include "engine/base/base_paths.h"
#include "engine/base/files.h"
#include "engine/base/json_reader.h"
#include "engine/base/path_service.h"
#include "engine/base/values.h"
#include "src/archive/archive_format.h"
#include "src/archive/archive_path.h"
#include "src/startup/fuses.h"
#include "src/startup/node_environment.h"

namespace brindlex {

namespace {

constexpr std::string_view kScriptExtensions[] = {".js", ".cjs", ".mjs"};

bool IsArchivePath(const base::FilePath& path) {
  return path.MatchesFinalExtension(kArchiveExtension);
}

bool IsScriptPath(const base::FilePath& path) {
  for (const std::string_view extension : kScriptExtensions) {
    if (path.MatchesFinalExtension(extension))
      return true;
  }
  return false;
}

std::string Quoted(const base::FilePath& path) {
  return "\"" + path.value() + "\"";
}

// The package's main script below `root` (a folder, or an archive path that Node reads through).
bool ReadMainScript(const base::FilePath& root, base::FilePath* main_script, std::string* error) {
  // For an archive this path runs through the archive file, so the read below has to understand
  // archives as well as plain folders.
  const base::FilePath package_path = root.Append(kPackageFileName);
  std::string text;
  bool too_large = false;
  // Bounded before a byte is read: a package.json that is a link to a device or a FIFO must
  // neither fill memory nor wait for a writer.
  if (!ReadBoundedFileMaybeInArchive(package_path, kMaxPackageFileSize, &text, &too_large)) {
    *error = too_large ? Quoted(package_path) + " is too large"
                       : Quoted(root) + " holds no readable " + std::string(kPackageFileName);
    return false;
  }
  base::JSONReader::Result parsed = base::JSONReader::ReadAndReturnValueWithError(text);
  // Two failures share this message: text that does not parse adds the parser's reason in
  // brackets, while valid JSON of another type, such as [], has none to add.
  if (!parsed.has_value() || !parsed.value->is_dict()) {
    *error = Quoted(package_path) + " is not a JSON object" +
             (parsed.has_value() ? std::string() : " (" + parsed.error_message + ")");
    return false;
  }
  std::string main = std::string(kDefaultMainScript);
  // A missing key keeps the default script, but one that is present and unusable, such as "" or 5,
  // is an error and does not fall back to the default.
  if (const base::Value* value = parsed.value->GetDict().Find(kPackageMainKey)) {
    if (!value->is_string() || value->GetString().empty()) {
      *error = Quoted(package_path) + ": \"main\" must be a non-empty string";
      return false;
    }
    main = value->GetString();
  }
  const base::FilePath main_path(main);
  *main_script = main_path.IsAbsolute() ? main_path : root.Append(main_path);
  return true;
}

// The checks run from cheap to costly: a missing path or a real directory with an archive's name
// is refused before the archive is opened.
bool ArchiveHoldsPackage(const base::FilePath& archive) {
  return base::PathExists(archive) && !base::DirectoryExists(archive) &&
         ArchiveGetCached(archive) != nullptr;
}

bool UseArchive(const base::FilePath& archive, ApplicationLocation* location, std::string* error) {
  if (!ArchiveHoldsPackage(archive)) {
    *error = Quoted(archive) + " is not an application archive that can be read";
    return false;
  }
  // Writes main_script only on success, so a rejected candidate leaves `location` untouched for
  // the next one.
  if (!ReadMainScript(archive, &location->main_script, error))
    return false;
  location->kind = ApplicationKind::kArchive;
  location->path = archive;
  return true;
}

bool UseFolder(const base::FilePath& folder, ApplicationLocation* location, std::string* error) {
  if (!ReadMainScript(folder, &location->main_script, error))
    return false;
  location->kind = ApplicationKind::kFolder;
  location->path = folder;
  return true;
}

bool LocateFromArgument(const ApplicationSearch& search,
                        ApplicationLocation* location,
                        std::string* error) {
  base::FilePath path = search.argument;
  // With the current directory /work, the argument "demo" becomes /work/demo.
  if (!path.IsAbsolute())
    path = search.current_directory.Append(path);
  // Stripped before any test, so /work/demo/ is examined, reported and stored as /work/demo.
  path = path.StripTrailingSeparators();
  if (base::DirectoryExists(path)) {
    const base::FilePath archive = path.Append(kApplicationArchiveName);
    const bool has_package = base::PathExists(path.Append(kPackageFileName));
    // A folder that holds both a package file and an archive runs as a folder, unless archive_only
    // is set, when the archive wins. With no package file the archive is taken in either mode.
    if ((search.archive_only || !has_package) && base::PathExists(archive))
      return UseArchive(archive, location, error);
    if (search.archive_only) {
      *error = Quoted(path) + " holds no " + std::string(kApplicationArchiveName) +
               ", and this executable runs applications only from their archive";
      return false;
    }
    // Reached only when archive_only is off, and a missing package here means the archive is
    // missing too, so the message can name both.
    if (!has_package) {
      *error = Quoted(path) + " holds neither a " + std::string(kPackageFileName) + " nor an " +
               std::string(kApplicationArchiveName);
      return false;
    }
    return UseFolder(path, location, error);
  }
  if (!base::PathExists(path)) {
    *error = Quoted(path) + " does not exist";
    return false;
  }
  // Comes before the archive_only refusal, since a named archive is the one kind of file that mode
  // accepts.
  if (IsArchivePath(path))
    return UseArchive(path, location, error);
  if (search.archive_only) {
    *error = Quoted(path) +
             " is not an application archive, and this executable runs "
             "applications only from their archive";
    return false;
  }
  if (!IsScriptPath(path)) {
    *error = Quoted(path) + " is neither an application folder, an archive nor a script";
    return false;
  }
  // A script has no package file to read, so both paths are the script itself.
  location->kind = ApplicationKind::kScript;
  location->path = path;
  location->main_script = path;
  return true;
}

bool LocateInResources(const ApplicationSearch& search,
                       ApplicationLocation* location,
                       std::string* error) {
  // The order of kApplicationLocations is the order of preference: the first candidate that loads
  // wins.
  for (const std::string_view name : kApplicationLocations) {
    const base::FilePath candidate = search.resources_directory.Append(name);
    // Reasons for single candidates are dropped; when none loads, the caller gets the general
    // message below, which says what can be named or put in place.
    std::string ignored;
    if (IsArchivePath(candidate)) {
      if (ArchiveHoldsPackage(candidate) && UseArchive(candidate, location, &ignored))
        return true;
    } else if (!search.archive_only && base::DirectoryExists(candidate) &&
               UseFolder(candidate, location, &ignored)) {
      return true;
    }
    // In this mode only the first entry is ever considered, whether or not it loaded.
    if (search.archive_only)
      break;
  }
  *error = "nothing was named to run: name a folder with a " + std::string(kPackageFileName) +
           ", an archive or a script on the command line, or put " +
           std::string(kApplicationArchiveName) +
           (search.archive_only ? std::string() : " or an \"app\" folder") + " into " +
           Quoted(search.resources_directory);
  return false;
}

}  // namespace

ApplicationSearch ApplicationSearchForProcess(const base::CommandLine& command_line) {
  ApplicationSearch search;
  // Only the first argument that is not a switch names the application; the rest are not looked at
  // here.
  const base::CommandLine::StringVector arguments = command_line.GetArgs();
  if (!arguments.empty())
    search.argument = base::FilePath(arguments.front());
  base::GetCurrentDirectory(&search.current_directory);
  base::FilePath executable_directory;
  if (base::PathService::Get(base::DIR_EXE, &executable_directory))
    search.resources_directory = executable_directory.Append(kResourcesDirectoryName);
  // The restriction comes from a fuse and not from the command line, so no argument read here
  // changes it.
  search.archive_only = FuseCheck5();
  return search;
}

bool LocateApplication(const ApplicationSearch& search,
                       ApplicationLocation* location,
                       std::string* error) {
  // Results are built in locals, so on failure `location` keeps its old contents and only `error`
  // is written; on success `error` is left alone.
  ApplicationLocation found;
  std::string reason;
  // A named argument that cannot be used is an error; the search does not go on to the resources
  // directory.
  const bool located = search.argument.empty() ? LocateInResources(search, &found, &reason)
                                               : LocateFromArgument(search, &found, &reason);
  if (!located) {
    *error = std::move(reason);
    return false;
  }
  *location = std::move(found);
  return true;
}

}  // namespace brindlex
