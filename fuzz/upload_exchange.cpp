#include "upload_exchange.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The one request in flight: the daemon serves a single connection at a time.
struct Session {
    std::uint64_t maxFileBytes = 0;
    bool headSeen = false;
    std::uint64_t bodyBytesSeen = 0;
    std::optional<UploadResult> result;
    bool closed = false;
};

// Enough daemon turns for any small piece to be read and handed over; more would mean the
// daemon is stuck.
constexpr int maxIdleTurns = 64;

std::string fileContent(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

UploadResult resultOf(MultipartUpload &upload) {
    UploadResult result;
    result.failure = upload.failure();
    result.language = upload.field("language");
    if (const std::unique_ptr<UploadFile> file = upload.takeFile()) {
        result.fileSize = file->size();
        result.fileBytes = fileContent(file->path());
    }
    return result;
}

MHD_Result handleRequest(void *cls, MHD_Connection *connection, const char *, const char *,
                         const char *, const char *data, std::size_t *size, void **context) {
    auto &session = *static_cast<Session *>(cls);
    if (!*context) {
        *context = new MultipartUpload(connection, "audio", session.maxFileBytes);
        session.headSeen = true;
        return MHD_YES;
    }
    auto &upload = *static_cast<MultipartUpload *>(*context);
    if (*size > 0) {
        upload.feed({data, *size});
        session.bodyBytesSeen += *size;
        *size = 0;
        return MHD_YES;
    }
    upload.finish();
    session.result = resultOf(upload);
    static char nothing[] = "";
    MHD_Response *response = MHD_create_response_from_buffer(0, nothing, MHD_RESPMEM_PERSISTENT);
    const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return queued;
}

void requestCompleted(void *, MHD_Connection *, void **context, MHD_RequestTerminationCode) {
    delete static_cast<MultipartUpload *>(*context);
    *context = nullptr;
}

void connectionNotice(void *cls, MHD_Connection *, void **, MHD_ConnectionNotificationCode code) {
    if (code == MHD_CONNECTION_NOTIFY_CLOSED)
        static_cast<Session *>(cls)->closed = true;
}

struct Server {
    Session session;
    MHD_Daemon *daemon = nullptr;

    Server() {
        // No listening socket and no threads of its own: connections are handed to it and it
        // runs only when told to, so the pieces arrive exactly as written.
        daemon = MHD_start_daemon(MHD_USE_NO_LISTEN_SOCKET, 0, nullptr, nullptr, &handleRequest,
                                  &session, MHD_OPTION_NOTIFY_COMPLETED, &requestCompleted,
                                  &session, MHD_OPTION_NOTIFY_CONNECTION, &connectionNotice,
                                  &session, MHD_OPTION_END);
        if (!daemon)
            std::abort();
    }
};

Server &server() {
    static Server instance;
    return instance;
}

// Runs the daemon until `done` holds, the connection has closed, or it stops making progress.
template<class Condition> void runUntil(Condition done) {
    Server &s = server();
    for (int turn = 0; turn < maxIdleTurns && !done() && !s.session.closed; ++turn)
        MHD_run(s.daemon);
}

// False once the daemon has closed its end.
bool sendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                MHD_run(server().daemon);
                continue;
            }
            return false;
        }
        bytes.remove_prefix(std::size_t(sent));
    }
    return true;
}

std::string requestHead(std::string_view contentType, std::size_t bodySize) {
    return "POST /api/transcribe HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: "
           + std::string(contentType) + "\r\nContent-Length: " + std::to_string(bodySize)
           + "\r\n\r\n";
}

} // namespace

std::optional<UploadResult> exchangeUpload(std::string_view contentType, std::string_view body,
                                           const std::vector<std::size_t> &pieceSizes,
                                           std::uint64_t maxFileBytes) {
    Server &s = server();
    s.session = Session{};
    s.session.maxFileBytes = maxFileBytes;

    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        std::abort();
    const int client = sockets[1];
    ::fcntl(client, F_SETFL, O_NONBLOCK);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (MHD_add_connection(s.daemon, sockets[0], reinterpret_cast<const sockaddr *>(&peer),
                           sizeof peer)
        != MHD_YES)
        std::abort();

    bool open = sendAll(client, requestHead(contentType, body.size()));
    runUntil([&s] { return s.session.headSeen; });
    std::uint64_t sent = 0;
    for (std::size_t piece = 0; open && !body.empty(); ++piece) {
        std::size_t size = body.size();
        if (!pieceSizes.empty())
            size = std::min(size, std::max<std::size_t>(1, pieceSizes[piece % pieceSizes.size()]));
        open = sendAll(client, body.substr(0, size));
        body.remove_prefix(size);
        sent += size;
        runUntil([&s, sent] { return s.session.bodyBytesSeen >= sent; });
    }

    // The answer has been queued by now; the daemon sends it and closes ("Connection: close").
    const auto never = [] {
        return false;
    };
    runUntil(never);
    ::close(client);
    runUntil(never);
    // A connection left behind would mix into the next exchange.
    if (!s.session.closed)
        std::abort();
    return s.session.result;
}
