// A private message bus with a small stand-in of the desktop's IBus input method on it, for
// the input method client's tests. Its invented engine ("Veraviri") composes lower-case
// letters into a reading, offers candidates for it in a lookup table of pages of five, moves
// through them with the arrow keys and commits the highlighted one with the space bar; other
// keys it does not take. The bus ends with the object, or with the test program.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vtrtest {

class IbusStandIn {
public:
    IbusStandIn();   // starts the bus and the service; address() is empty when that failed
    ~IbusStandIn();  // stops both
    IbusStandIn(const IbusStandIn&) = delete;
    IbusStandIn& operator=(const IbusStandIn&) = delete;

    const std::string& address() const;
    // What the clients did, as the service saw it.
    int contextsMade() const;
    unsigned capabilities() const;  // of the last SetCapabilities
    bool focused() const;
    int keysSeen() const;
    // A hung input method: the keys' calls are read, never acted on nor answered.
    void answerKeys(bool on);
    // The candidates the engine offers for a reading.
    static std::vector<std::string> candidatesFor(const std::string& reading);

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace vtrtest
