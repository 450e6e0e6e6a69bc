#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/HttpClient.h"

namespace engine {

// libcurl, one worker thread per request.
class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for requests in flight (at most the timeout); their answers are still posted.
    ~CurlHttpClient() override;

    void Post(const std::string& url, const HttpHeaders& headers, const std::string& formBody, Done done) override;
    void Get(const std::string& url, const HttpHeaders& headers, Done done) override;

private:
    struct InFlight {
        std::mutex mutex;
        std::condition_variable idle;
        int count = 0;
    };
    void Start(bool post, const std::string& url, const HttpHeaders& headers, const std::string& body, Done done);

    std::chrono::milliseconds timeout_;
    std::shared_ptr<InFlight> inFlight_;
};

}  // namespace engine
