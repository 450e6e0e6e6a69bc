#pragma once

#include "platform/Calendar.h"

namespace engine {

// The system's local time.
class SystemCalendar : public Calendar {
public:
    DateTime Now() const override;
};

}  // namespace engine
