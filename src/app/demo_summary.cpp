/*
 * Puts what the main screen shows into one line, read straight from the two name fields and the
 * heart found in the runtime.
 */
#include "app/demo_summary.hpp"

#include "core/language_table.hpp"
#include "core/number_text.hpp"
#include "state/globals.hpp"
#include "ui/center_heart.hpp"
#include "ui/text_field_her.hpp"
#include "ui/text_field_his.hpp"

namespace heartfill {

std::string demo_summary(Runtime& rt) {
  const o_text_field_his* his = rt.first<o_text_field_his>();
  const o_text_field_her* her = rt.first<o_text_field_her>();
  const o_center_heart* heart = rt.first<o_center_heart>();
  if (!his || !her || !heart) return "no main screen";
  const std::string names = his->myTXT + " + " + her->myTXT + ": ";
  // Any value of `created` but 1 counts as no result, so max_val and text are read only when there
  // is one.
  if (heart->created != 1) return names + "no result";
  return names + core::number_to_text(heart->max_val) + "% " + heart->text;
}

std::string demo_language_line(Runtime& rt) {
  const Globals& g = globals(rt);
  return g.text.entry(g.row(), core::e_name) + ": " + demo_summary(rt);
}

}  // namespace heartfill
