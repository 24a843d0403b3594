#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct MHD_Connection;

// An HTTP answer, whole in memory (the service's answers are small or a finished WAV).
struct Reply {
    unsigned status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// What a request's handling needs to know before its body arrives.
struct RequestHead {
    std::string method;
    std::string path;
    std::optional<unsigned long long> contentLength;
    MHD_Connection *connection = nullptr;
    // Whether the client's Accept header names application/x-ndjson.
    bool acceptsStream = false;
};

// What engine work may do besides producing its answer.
class JobContext {
public:
    // True once the answer is no longer wanted (the client has gone, or the service is stopping
    // and cannot wait for it): the work should stop at the next block.
    virtual bool cancelled() = 0;
    // True when the cancel comes from the service stopping, not from the client.
    virtual bool stopping() const = 0;
    // Sends one line of a streamed answer; the first one sends the head (200). The job's answer
    // is then the last line.
    virtual void sendLine(std::string line) = 0;
    // Runs a share of the work on another worker that is idle now; false when none is, and the
    // job does that share itself. `abandoned` is asked, from another thread, whether the share's
    // outcome is still wanted. The share must not throw and must not use this context.
    virtual bool shareWithIdleWorker(std::function<void()> share,
                                     std::function<bool()> abandoned) = 0;

protected:
    ~JobContext() = default;
};

// Engine work that produces the answer; it runs on a worker thread.
using Job = std::function<Reply(JobContext &)>;

// Which workers run a job: synthesis has its own, so it never waits behind a transcription.
enum class Work { recognition, synthesis };

// The end of a request: an answer now, or a job whose result is the answer.
struct Outcome {
    std::optional<Reply> reply;
    Job job;
    Work work = Work::recognition;
};

// One request's handling, created when its head has arrived and fed its body piece by piece.
class Request {
public:
    virtual ~Request() = default;
    virtual void receive(std::string_view bytes) = 0;
    virtual Outcome finish() = 0;
};

// A request answered without looking at its body (the body is read and dropped).
class FixedReply : public Request {
public:
    explicit FixedReply(Reply reply)
        : m_reply(std::move(reply)) {}
    void receive(std::string_view) override {}
    Outcome finish() override { return {std::move(m_reply), {}}; }

private:
    Reply m_reply;
};
