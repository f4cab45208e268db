#include "shell/rate_init.hpp"

#include "platform/runtime.hpp"
#include "shell/settings_io.hpp"
#include "state/globals.hpp"

namespace heartfill {

void VOKo_rate_init::count_start() {
  if (rate_enabled != 1) return;
  rate_count += 1;
  // Written before asking, so the new count survives the app ending while the question shows.
  VOK_save_data(rt());
  if (rate_count >= rate_ask_from) {
    dialog_started = 1;
    msg = rt().host().ask_question(rate_question_text);
  }
}

void VOKo_rate_init::on_create() {
  persistent = true;
  rate_enabled = 1;
  rate_count = 0;
  dialog_started = 0;
}

void VOKo_rate_init::on_async(AsyncKind kind, const AsyncRecord& record) {
  if (kind != AsyncKind::dialog) return;
  if (dialog_started == 0) return;
  // Any answer spends the guard, even one for another dialog.
  dialog_started = 0;
  if (static_cast<int>(record.number("id")) != msg) return;
  if (record.number("status") == 1) {
    rate_enabled = 0;
    rate_count = 0;
    VOK_save_data(rt());
    rt().host().open_url(globals(rt()).rate_page);
  } else {
    rate_count = 0;
    VOK_save_data(rt());
  }
}

}  // namespace heartfill
