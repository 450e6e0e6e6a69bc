#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct PushMessage {
    std::string from;  // the sender field
    std::string body;
};

// The push-messaging service: it tells the game when a registration token arrives and when a
// message arrives. Handlers stay registered for the run; the service calls them where it
// delivers its events.
class PushService {
public:
    using TokenHandler = std::function<void(const std::string& token)>;
    using MessageHandler = std::function<void(const PushMessage& message)>;
    virtual ~PushService() = default;
    virtual void OnTokenReceived(TokenHandler handler) = 0;
    virtual void OnMessageReceived(MessageHandler handler) = 0;

    // The service game code uses: one that never delivers anything (the desktop has no push
    // service) until the app or a test sets another.
    static PushService& Current();
    static void SetCurrent(PushService* s);
};

// The test double: delivers what a test hands it to every registered handler.
class FakePushService : public PushService {
public:
    void OnTokenReceived(TokenHandler handler) override { tokenHandlers_.push_back(std::move(handler)); }
    void OnMessageReceived(MessageHandler handler) override { messageHandlers_.push_back(std::move(handler)); }
    void DeliverToken(const std::string& token) {
        for (auto& h : tokenHandlers_) h(token);
    }
    void DeliverMessage(const PushMessage& message) {
        for (auto& h : messageHandlers_) h(message);
    }
    std::size_t Handlers() const { return tokenHandlers_.size() + messageHandlers_.size(); }

private:
    std::vector<TokenHandler> tokenHandlers_;
    std::vector<MessageHandler> messageHandlers_;
};

}  // namespace engine
