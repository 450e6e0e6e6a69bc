#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/HttpClient.h"

namespace engine {

// libcurl, one worker thread per request.
class CurlHttpClient : public HttpClient {
public:
    // How long the end of the run gives requests in flight to finish on their own.
    static constexpr std::chrono::milliseconds kQuitGrace{300};

    explicit CurlHttpClient(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Gives requests in flight a moment (kQuitGrace), then breaks off the rest: a quit never waits
    // on a slow server while the data folder is held. Broken-off requests count as no answer.
    ~CurlHttpClient() override;

    void Post(const std::string& url, const HttpHeaders& headers, const std::string& formBody, Done done) override;
    void Get(const std::string& url, const HttpHeaders& headers, Done done) override;

    // What the client and its worker threads share; a worker may outlive the client.
    struct InFlight {
        std::mutex mutex;
        std::condition_variable idle;
        int count = 0;
        bool abandoned = false;
        // The transfers waiting now, to be woken when the client breaks them off.
        std::vector<void*> transfers;
    };

private:
    void Start(bool post, const std::string& url, const HttpHeaders& headers, const std::string& body, Done done);

    std::chrono::milliseconds timeout_;
    std::shared_ptr<InFlight> inFlight_;
};

}  // namespace engine
