#include "progression/DailyTask.h"

#include "platform/KeyValueStore.h"

bool DailyTask::wasError() { return engine::KeyValueStore::Current().GetString("wasError", "False") == "True"; }
void DailyTask::SetwasError(bool v) { engine::KeyValueStore::Current().SetString("wasError", v ? "True" : "False"); }

void DailyTask::AddDailyTask() {}
