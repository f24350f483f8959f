// Which installer handler runs for which control event: the template names a handler for an
// event, and the installer hands over its handlers by name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/ui/form_model.h"

namespace platform::ui {

class EventBindings {
 public:
  EventBindings() = default;
  explicit EventBindings(const std::vector<EventBinding>& handlers);

  // Runs the handler that the template binds to the event of the control (FormModel::kWindow for
  // the window itself). An event that the template does not bind, or whose handler the installer
  // does not have, does nothing.
  void dispatch(const FormModel& form, int index, int event) const;

  // Binds or replaces one handler by name.
  void bind(const std::string& name, void (*handler)()) { handlers_[name] = handler; }

 private:
  std::map<std::string, void (*)()> handlers_;
};

}  // namespace platform::ui
