/*
 * Runs one remote operation on the background worker. `run_remote_operation` checks the new name
 * and the path before any network use, connects, dispatches through `run`, and reports the outcome
 * to the connection once. A change (MKCOL, MOVE, DELETE or upload) that succeeds is followed by a
 * fresh listing of the affected folder. Browse and download return their data directly. `kWords`
 * maps operations to words in both directions.
 */
#include "remote/operations.h"

#include "remote/download.h"

namespace files::remote {
namespace {

namespace http = vask_net::http;

// Each operation appears once. Both lookups scan this table linearly.
constexpr std::pair<RemoteOperation, std::string_view> kWords[] = {
    {RemoteOperation::Browse, "browse"},     {RemoteOperation::CreateFolder, "create-folder"},
    {RemoteOperation::Download, "download"}, {RemoteOperation::Rename, "rename"},
    {RemoteOperation::Delete, "delete"},     {RemoteOperation::Upload, "upload"},
};

using Outcome = std::expected<RemoteSuccess, RemoteError>;

/// A change that worked, with `folder` listed again.
RemoteChanged changed_in(const DavConnection& connection, std::string_view folder,
                         std::string text) {
  // A failed relisting leaves `refreshed` empty. The change itself still counts as a success.
  RemoteChanged changed{std::move(text), std::nullopt};
  if (auto listing = list_folder(connection, folder)) changed.refreshed = std::move(*listing);
  return changed;
}

/// Sends a change with no body to read and, when it worked, lists `folder` again.
Outcome change(const DavConnection& connection, const http::Request& request,
               std::string_view folder, std::string text) {
  auto response = exchange(connection, request);
  if (!response) return std::unexpected(response.error());
  return changed_in(connection, folder, std::move(text));
}

// One file sent gives "Uploaded “a.txt”". Three gives "Uploaded 3 files". The relisted folder is
// the upload target `path`.
Outcome send_files(const DavConnection& connection, const RemoteDavRequest& request,
                   UploadProgress* progress) {
  auto sent = upload(connection, request.path, request.local_files, progress);
  if (!sent) return std::unexpected(sent.error());
  std::string text = *sent == 1 ? "Uploaded “" + request.local_files[0].filename().string() + "”"
                                : "Uploaded " + std::to_string(*sent) + " files";
  return changed_in(connection, request.path, std::move(text));
}

// The new folder's URL is the parent's segments plus the new name, with a trailing "/". The
// listing refreshed is `path`, the parent.
Outcome create_folder(const DavConnection& connection, const RemoteDavRequest& request) {
  auto segments = relative_segments(request.path);
  if (!segments) return std::unexpected(segments.error());
  segments->push_back(request.name);
  return change(connection, {.method = "MKCOL", .url = url_for(connection, *segments, true).text()},
                request.path, "Created remote folder");
}

// For path "Photos/a.jpg" and name "b.jpg", the MOVE goes from …/Photos/a.jpg to …/Photos/b.jpg,
// and "Photos" is listed again. An empty path (the root) cannot be renamed.
Outcome rename(const DavConnection& connection, const RemoteDavRequest& request) {
  auto segments = relative_segments(request.path);
  if (!segments) return std::unexpected(segments.error());
  if (segments->empty()) return std::unexpected(remote_error(RemoteErrorKind::InvalidResponse));
  auto target = *segments;
  target.back() = request.name;
  // Overwrite "F": a name already taken on the server is refused there (412), never replaced.
  const http::Request move{
      .method = "MOVE",
      .url = url_for(connection, *segments, request.is_folder).text(),
      .headers = {{"Destination", url_for(connection, target, request.is_folder).text()},
                  {"Overwrite", "F"}}};
  return change(connection, move, parent_path(request.path), "Renamed remote file");
}

// The root cannot be deleted. After a delete, the entry's parent folder is listed again.
Outcome remove(const DavConnection& connection, const RemoteDavRequest& request) {
  auto segments = relative_segments(request.path);
  if (!segments) return std::unexpected(segments.error());
  if (segments->empty()) return std::unexpected(remote_error(RemoteErrorKind::InvalidResponse));
  return change(
      connection,
      {.method = "DELETE", .url = url_for(connection, *segments, request.is_folder).text()},
      parent_path(request.path), "Deleted remote file");
}

Outcome run(const DavConnection& connection, const RemoteDavRequest& request,
            const RemoteContext& context, UploadProgress* progress) {
  switch (request.operation) {
    case RemoteOperation::Browse: {
      auto entries = list_folder(connection, request.path);
      if (!entries) return std::unexpected(entries.error());
      return RemoteListing{std::move(*entries)};
    }
    case RemoteOperation::CreateFolder:
      return create_folder(connection, request);
    case RemoteOperation::Rename:
      return rename(connection, request);
    case RemoteOperation::Delete:
      return remove(connection, request);
    case RemoteOperation::Download: {
      auto saved = download(connection, request.path, context.downloads);
      if (!saved) return std::unexpected(saved.error());
      return RemoteDownloaded{std::move(*saved)};
    }
    case RemoteOperation::Upload:
      return send_files(connection, request, progress);
  }
  // Reached only for a value outside the enum's listed members.
  return std::unexpected(remote_error(RemoteErrorKind::Unavailable));
}

}  // namespace

std::string_view operation_word(RemoteOperation operation) {
  for (const auto& [op, word] : kWords) {
    if (op == operation) return word;
  }
  // Fallback for a value missing from the table.
  return "browse";
}

std::optional<RemoteOperation> operation_of_word(std::string_view word) {
  for (const auto& [op, w] : kWords) {
    // Uploads send local files: only the window starts them, never an action's words.
    if (w == word && op != RemoteOperation::Upload) return op;
  }
  return std::nullopt;
}

// Trailing slashes are dropped first: "Photos/2024/" gives "Photos", "a.jpg" gives "", and "/"
// gives "".
std::string parent_path(std::string_view path) {
  while (!path.empty() && path.back() == '/')
    path.remove_suffix(1);
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

RemoteResult run_remote_operation(RemoteDavRequest request, const RemoteContext& context,
                                  UploadProgress* progress, const http::CancelFlag* cancel) {
  // The request is moved into the result, so `r` refers to the copy the result returns. The
  // outcome stays Unavailable until something replaces it.
  RemoteResult result{std::move(request),
                      std::unexpected(remote_error(RemoteErrorKind::Unavailable))};
  const RemoteDavRequest& r = result.request;
  // A bad name or path is refused before anything is read or sent.
  if (r.operation == RemoteOperation::CreateFolder || r.operation == RemoteOperation::Rename) {
    if (auto ok = check_new_name(r.name); !ok) {
      result.outcome = std::unexpected(ok.error());
      return result;
    }
  }
  // The path is checked before connecting, so a bad path never opens a connection.
  if (auto segments = relative_segments(r.path); !segments) {
    result.outcome = std::unexpected(segments.error());
    return result;
  }
  auto connection = connect(r.account_id, context, cancel);
  if (!connection) {
    result.outcome = std::unexpected(connection.error());
    return result;
  }
  result.outcome = run(*connection, r, context, progress);
  // Reached only after a successful connect, so early refusals never change the account's reported
  // status. Success is reported as a null error.
  report(*connection, result.outcome ? nullptr : &result.outcome.error());
  return result;
}

}  // namespace files::remote
