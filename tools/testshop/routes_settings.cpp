// /wc/v3/settings/email/woocommerce_email_footer_text: read and set;
// /wc/v3/settings/general/woocommerce_price_decimal_sep: read (the German
// shop's ",", which is how it reads the prices it is sent).
#include "testshop/resources.h"
#include "testshop/router.h"
#include "testshop/testshop.h"
#include "testshop/wp_text.h"

namespace testshop {
namespace {

const char* const kFooter = "woocommerce_email_footer_text";

Json RenderFooter(const ShopContext& context) {
  const std::string help =
      "Der Text, der im Footer von WooCommerce E-Mails angezeigt wird. Verf\xC3\xBC"
      "gbare Platzhalter: {site_title} {site_url}";
  Json out = Json::object();
  out["id"] = kFooter;
  out["label"] = "Footer-Text";
  out["description"] = help;
  out["type"] = "textarea";
  out["default"] = "{site_title} &mdash; Built with {WooCommerce}";
  out["tip"] = help;
  out["value"] = context.state.emailFooter;
  out["group_id"] = "email";
  out["_links"] = Links({{"self", context.WcUrl(std::string("/settings/email/") + kFooter)},
                         {"collection", context.WcUrl("/settings/email")}});
  return out;
}

const char* const kDecimalSeparator = "woocommerce_price_decimal_sep";

Json RenderDecimalSeparator(const ShopContext& context) {
  const std::string help = "Hiermit wird das Dezimaltrennzeichen der angezeigten Preise gesetzt.";
  Json out = Json::object();
  out["id"] = kDecimalSeparator;
  out["label"] = "Dezimal-Trennzeichen";
  out["description"] = help;
  out["type"] = "text";
  out["default"] = ".";
  out["tip"] = help;
  out["value"] = ",";
  out["group_id"] = "general";
  out["_links"] = Links({{"self", context.WcUrl(std::string("/settings/general/") + kDecimalSeparator)},
                         {"collection", context.WcUrl("/settings/general")}});
  return out;
}

std::optional<RestResponse> Unknown(const RestRequest& request, const char* group, const char* setting) {
  if (ToLowerAscii(request.parts[0]) != group) {
    return RestError(404, "rest_setting_setting_group_invalid", "Ung\xC3\xBCltige Einstellungsgruppe.");
  }
  if (request.parts.size() > 1 && request.parts[1] != setting) {
    return RestError(404, "rest_setting_setting_invalid", "Ung\xC3\xBCltige Einstellung.");
  }
  return std::nullopt;
}

std::optional<RestResponse> Unknown(const RestRequest& request) { return Unknown(request, "email", kFooter); }

RestResponse GetSetting(const RestRequest& request, ShopContext& context) {
  if (!request.authenticated) return WcCannot(WcAction::List);
  const bool general = ToLowerAscii(request.parts[0]) == "general";
  if (auto problem = general ? Unknown(request, "general", kDecimalSeparator) : Unknown(request)) return *problem;
  const Json setting = general ? RenderDecimalSeparator(context) : RenderFooter(context);
  RestResponse response;
  response.body = request.parts.size() > 1 ? setting : Json::array({setting});
  return response;
}

RestResponse SetSetting(const RestRequest& request, ShopContext& context) {
  if (!request.authenticated) return WcCannot(WcAction::Edit);
  if (auto problem = Unknown(request)) return *problem;
  // validate_setting_textarea_field(): slashes stripped, trimmed, entities made safe.
  context.state.emailFooter = NormalizeEntities(Trim(StripSlashes(request.Text("value"))));
  RestResponse response;
  response.body = RenderFooter(context);
  return response;
}

}  // namespace

void AddSettingRoutes(Router& router) {
  router.Add("GET", R"(/wc/v3/settings/([\w-]+))", {}, GetSetting);
  router.Add("GET", R"(/wc/v3/settings/([\w-]+)/([\w-]+))", {}, GetSetting);
  router.Add("POST,PUT,PATCH", R"(/wc/v3/settings/([\w-]+)/([\w-]+))", {}, SetSetting);
}

}  // namespace testshop
