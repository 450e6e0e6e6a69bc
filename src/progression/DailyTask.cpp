#include "progression/DailyTask.h"

#include "platform/KeyValueStore.h"
#include "platform/StateRegistry.h"

namespace {
const engine::RegisterReset kDaily{"DailyTask counters", [] { DailyTask::_dailyExp = 0; }};
}  // namespace

bool DailyTask::wasError() { return engine::KeyValueStore::Current().GetString("wasError", "False") == "True"; }
void DailyTask::SetwasError(bool v) { engine::KeyValueStore::Current().SetString("wasError", v ? "True" : "False"); }

void DailyTask::AddDailyTask() {}

void DailyTask::CheckTask() {}
