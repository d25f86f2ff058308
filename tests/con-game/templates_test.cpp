// The template registry fed command by command, as the interpreter hands commands over: templates and their
// case rules per namespace, duplicates and unlisted kinds, active templates, placed objects, settings, and the
// property lookups of a template.
#include "con-game/templates.h"
#include "con-lang/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/unicode.h"

namespace con {
namespace {

// Location texts in the expectations are made of this name and the number of the fed command, as
// in bf1942/objects/test.con:3 for the third.
constexpr std::string_view FILE = "bf1942/objects/test.con";

// Feeds script lines to a registry as the interpreter hands them over: "Word arg arg", one line each.
struct Feed {
  // The mode name is what game.getGamePlayMode answers, so a test can change it before feeding
  // commands.
  TemplateRegistry reg{.mode_name = "GPM_CQ"};
  uint64_t line = 0;

  HandlerResult operator()(std::string_view text) {
    // For ObjectTemplate.setMass 1 the object is objecttemplate, the method setmass, the arguments
    // hold 1, and word keeps the original spelling. The text must not be blank, since at(0) throws
    // when there is no word.
    std::vector<std::string> words = con::tokenize_line(text);
    const std::string word = words.at(0);
    // Without a dot, find returns npos; adding 1 wraps to 0, so object and method would both be
    // the whole word.
    size_t dot = word.find('.');
    Command c{.object = base::ascii_lower(word.substr(0, dot)),
              .method = base::ascii_lower(word.substr(dot + 1)),
              .args = std::vector<std::string>(words.begin() + 1, words.end()),
              .word = word,
              .file = FILE,
              .line = ++line};
    return reg.handle(std::move(c));
  }
};

// "done", "done:value", "unknown" or "failed:detail".
std::string describe(const HandlerResult& r) {
  if (auto* done = std::get_if<Done>(&r)) return done->value ? "done:" + *done->value : "done";
  if (std::holds_alternative<Unknown>(r)) return "unknown";
  return "failed:" + std::get<Failed>(r).detail;
}

// A command that answers with a value does not pass here, because describe then gives done:
// followed by the value.
void expect_done(const HandlerResult& r) { EXPECT_EQ(describe(r), "done"); }

void expect_failed(const HandlerResult& r, std::string_view detail) {
  EXPECT_EQ(describe(r), "failed:" + std::string(detail));
}

std::vector<std::string> values(std::optional<std::span<const std::string>> v) {
  // The marker keeps a property that is absent apart from one that was set without arguments,
  // which gives an empty list.
  if (!v) return {"<none>"};
  return {v->begin(), v->end()};
}

TEST(TemplateRegistry, NameCaseRulesPerNamespace) {
  struct Case {
    std::string_view create;
    std::string_view ns;
    std::string_view name;
    bool found;
  };
  // The namespace is matched without regard to case in each row, but names fold only in some:
  // object and geometry templates and networkable infos do, while weapon, kit and AI templates and
  // AI plugins need the exact spelling. The Barrel row asked in geometrytemplate shows that
  // namespaces do not share names.
  const Case cases[] = {
      {"ObjectTemplate.create SimpleObject Barrel", "objecttemplate", "BARREL", true},
      {"ObjectTemplate.create SimpleObject Barrel", "OBJECTTEMPLATE", "barrel", true},
      {"GeometryTemplate.create StandardMesh Rock", "geometrytemplate", "rOcK", true},
      {"weaponTemplate.create Colt", "WeaponTemplate", "Colt", true},
      {"weaponTemplate.create Colt", "weapontemplate", "COLT", false},
      {"kitTemplate.create Kit Assault", "kittemplate", "assault", false},
      {"kitTemplate.create Kit Assault", "KitTemplate", "Assault", true},
      {"aiTemplate.create Tank", "aitemplate", "tank", false},
      {"aiTemplatePlugin.create Armor TankArmor", "aitemplateplugin", "TankArmor", true},
      {"aiTemplatePlugin.create Armor TankArmor", "aitemplateplugin", "tankarmor", false},
      {"ObjectTemplate.create SimpleObject Barrel", "geometrytemplate", "Barrel", false},
      {"NetworkableInfo.createNewInfo TankInfo", "networkableinfo", "TANKINFO", true},
  };
  for (const Case& c : cases) {
    // A fresh registry for each row keeps the repeated creates of Barrel and Colt from counting as
    // duplicates.
    Feed run;
    expect_done(run(c.create));
    EXPECT_EQ(run.reg.find(c.ns, c.name) != nullptr, c.found) << c.create << " / " << c.ns << " " << c.name;
  }
}

TEST(TemplateRegistry, CaseKeepingNamespaceHoldsNamesThatDifferInCase) {
  Feed run;
  expect_done(run("weaponTemplate.create Colt"));
  // A create makes its template the active one, so this goes to Colt and the 8 set after the
  // second create goes to colt.
  expect_done(run("weaponTemplate.setAmmo 7"));
  expect_done(run("weaponTemplate.create colt"));
  expect_done(run("weaponTemplate.setAmmo 8"));
  EXPECT_EQ(run.reg.templates.size(), 2u);
  EXPECT_TRUE(run.reg.duplicates.empty());
  const Template* upper = run.reg.find("weapontemplate", "Colt");
  ASSERT_NE(upper, nullptr);
  // The create gave a name but no kind, so the namespace in lower case serves as the kind.
  EXPECT_EQ(upper->kind, "weapontemplate");
  EXPECT_EQ(values(upper->get("ammo")), std::vector<std::string>{"7"});
  EXPECT_EQ(values(run.reg.find("weapontemplate", "colt")->get("ammo")), std::vector<std::string>{"8"});
}

TEST(TemplateRegistry, DuplicateCreateKeepsFirstAndMutesUntilActive) {
  Feed run;
  expect_done(run("ObjectTemplate.create SimpleObject Barrel"));
  expect_done(run("ObjectTemplate.setMass 1"));
  expect_done(run("ObjectTemplate.create Bundle BARREL"));
  expect_done(run("ObjectTemplate.setMass 5"));  // muted: dropped without a word
  ASSERT_EQ(run.reg.duplicates.size(), 1u);
  // The note carries the namespace in lower case, the name as the second create spelled it, and
  // the line of that second create. The template itself keeps the kind, name and line of the
  // first.
  EXPECT_EQ(run.reg.duplicates[0].text(), "objecttemplate.BARREL at bf1942/objects/test.con:3");
  EXPECT_EQ(run.reg.duplicates[0].location, (Location{.file = "bf1942/objects/test.con", .line = 3}));
  const Template* barrel = run.reg.find("objecttemplate", "barrel");
  ASSERT_NE(barrel, nullptr);
  EXPECT_EQ(barrel->kind, "SimpleObject");
  EXPECT_EQ(barrel->name, "Barrel");
  EXPECT_EQ(barrel->location.text(), "bf1942/objects/test.con:1");
  EXPECT_EQ(values(barrel->get("mass")), std::vector<std::string>{"1"});

  // Selecting the template by name lifts the mute, so the next setMass is stored again. The 9 then
  // comes after the 1 in the properties, and get answers with the later one.
  expect_done(run("ObjectTemplate.active barrel"));
  expect_done(run("ObjectTemplate.setMass 9"));
  EXPECT_EQ(values(barrel->get("setMass")), std::vector<std::string>{"9"});
  EXPECT_FALSE(run.reg.muted.contains("objecttemplate"));
}

TEST(TemplateRegistry, UnlistedKindsMakeNoTemplate) {
  Feed run;
  expect_done(run("ObjectTemplate.create SimpleObject Crate"));
  expect_done(run("ObjectTemplate.create Sound Bang"));
  expect_done(run("ObjectTemplate.setVolume 3"));  // muted, not stored on Crate
  // With one argument the word is a name and the kind falls back to the namespace. For object
  // templates objecttemplate is not a listed kind, so Foo is only noted; the geometry namespace
  // accepts the same form and makes a template.
  expect_done(run("ObjectTemplate.create Foo"));
  expect_done(run("ObjectTemplate.create Fire Torch"));
  expect_done(run("GeometryTemplate.create Foo"));
  EXPECT_EQ(run.reg.find("objecttemplate", "bang"), nullptr);
  EXPECT_EQ(run.reg.find("objecttemplate", "foo"), nullptr);
  EXPECT_FALSE(run.reg.find("objecttemplate", "crate")->get("volume").has_value());
  // Notes hold the kind, the name as written and the place, here for the second and fourth
  // commands. The GeometryTemplate.create without a kind leaves no note.
  EXPECT_EQ(texts(run.reg.unlisted_kinds), (std::vector<std::string>{"Sound Bang at bf1942/objects/test.con:2",
                                                              "objecttemplate Foo at bf1942/objects/test.con:4"}));
  EXPECT_EQ(run.reg.find("objecttemplate", "torch")->kind, "Fire");
  EXPECT_EQ(run.reg.find("geometrytemplate", "foo")->kind, "geometrytemplate");
}

TEST(TemplateRegistry, KnownKindsArePrefixesOfTheListedKinds) {
  struct Case {
    std::string_view word;
    bool known;
  };
  // A word is known when a listed kind starts with it, in any case: SIMPLE passes as the start of
  // SimpleObject, while Wings fails although wing passes. The empty word starts every kind and
  // still has to be refused.
  const Case cases[] = {{"simpleobject", true},   {"SIMPLE", true}, {"Fire", true},
                        {"firearmsbundle", true}, {"Sound", false}, {"", false},
                        {"Wings", false},         {"wing", true},   {"ANDComposite", true},
                        {"objecttemplate", false}};
  for (const Case& c : cases) EXPECT_EQ(is_known_kind(c.word), c.known) << c.word;
}

TEST(TemplateRegistry, CreateFormsChooseKindAndName) {
  Feed run;
  // In this namespace the first argument is the name, not the kind, and the numbers after it
  // affect neither. The kind is a fixed spelling, aiStrategicArea, which differs from the word in
  // the script.
  expect_done(run("AIStrategicArea.create Bridge 10 20"));
  expect_done(run("NetworkableInfo.createNewInfo Tank"));
  // The first argument is the kind and the second the name; the words after them change neither.
  expect_done(run("ObjectTemplate.create PlayerControlObject Jeep extra words"));
  EXPECT_EQ(run.reg.find("aistrategicarea", "bridge")->kind, "aiStrategicArea");
  EXPECT_EQ(run.reg.find("aistrategicarea", "bridge")->name, "Bridge");
  EXPECT_EQ(run.reg.find("networkableinfo", "tank")->kind, "NetworkableInfo");
  EXPECT_EQ(run.reg.find("objecttemplate", "jeep")->kind, "PlayerControlObject");
  EXPECT_EQ(run.reg.template_namespaces,
            (std::unordered_set<std::string>{"aistrategicarea", "networkableinfo", "objecttemplate"}));
}

TEST(TemplateRegistry, AnswersAndFailureTexts) {
  struct Case {
    std::vector<std::string_view> before;
    std::string_view line;
    std::string_view answer;
  };
  // Failures are for commands that lack something they need, such as a name or a placed object.
  // The rows answering done show the lenient side: a property in a namespace without templates,
  // and properties while an unlisted kind has muted the namespace. A bare ObjectTemplate.create is
  // a property too, so the mute left by the Sound template swallows it.
  const Case cases[] = {
      {{}, "Foo.bar 1", "unknown"},
      {{}, "Object.setTeam 1", "failed:no object created yet"},
      {{}, "Object.create", "failed:create without a template"},
      {{}, "ObjectTemplate.active", "failed:active without a name"},
      {{}, "ObjectTemplate.setActive Nothing", "failed:no template Nothing"},
      {{"ObjectTemplate.create SimpleObject A"}, "GeometryTemplate.setFile x", "done"},
      {{"GeometryTemplate.create StandardMesh M", "GeometryTemplate.active missing"},
       "GeometryTemplate.setFile x",
       "done"},
      {{"ObjectTemplate.create Sound S"}, "ObjectTemplate.create", "done"},
      {{"ObjectTemplate.create SimpleObject A", "ObjectTemplate.create Sound S"}, "ObjectTemplate.setMass 1", "done"},
      {{}, "game.getGamePlayMode whatever", "done:GPM_CQ"},
  };
  for (const Case& c : cases) {
    Feed run;
    // Answers to the preparing commands are not checked, so a row may contain a command that
    // fails.
    for (auto before : c.before) run(before);
    EXPECT_EQ(describe(run(c.line)), c.answer) << c.line;
  }
}

TEST(TemplateRegistry, ActiveNamingNothingKeepsThePreviousActive) {
  Feed run;
  expect_done(run("ObjectTemplate.create SimpleObject A"));
  // A failed selection neither clears the active template nor mutes the namespace, so the mass
  // that follows still lands on A. A duplicate create behaves differently: it drops the properties
  // after it.
  expect_failed(run("ObjectTemplate.active Nothing"), "no template Nothing");
  expect_done(run("ObjectTemplate.setMass 3"));
  EXPECT_EQ(values(run.reg.find("objecttemplate", "a")->get("mass")), std::vector<std::string>{"3"});
}

TEST(TemplateRegistry, SettingsOfListedNamespacesWithoutTemplates) {
  Feed run;
  expect_done(run("game.setNumberOfTickets 1 100"));
  expect_done(run("renderer.setFogColor 1 2 3"));
  expect_done(run("game.setNumberOfTickets 2 50"));
  expect_done(run("Game.create"));  // a create without arguments is a property command, here a setting
  // Each command adds an entry in the order given, so the two ticket commands stay separate and
  // are not merged. The name is object and method in lower case, with the set prefix kept.
  ASSERT_EQ(run.reg.settings.size(), 4u);
  EXPECT_EQ(run.reg.settings[0].name, "game.setnumberoftickets");
  EXPECT_EQ(run.reg.settings[0].values, (std::vector<std::string>{"1", "100"}));
  EXPECT_EQ(run.reg.settings[1].name, "renderer.setfogcolor");
  EXPECT_EQ(run.reg.settings[1].values, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(run.reg.settings[2].values, (std::vector<std::string>{"2", "50"}));
  EXPECT_EQ(run.reg.settings[3].name, "game.create");
  EXPECT_TRUE(run.reg.templates.empty());
}

TEST(TemplateRegistry, GamePlayModeAnswersTheModeName) {
  Feed run;
  run.reg.mode_name = "GPM_CTF";
  EXPECT_EQ(describe(run("Game.getGamePlayMode")), "done:GPM_CTF");
  // The query is answered without being recorded, although other commands on game become settings.
  EXPECT_TRUE(run.reg.settings.empty());
}

TEST(TemplateRegistry, PlacedObjectsAndTheCameraTemplate) {
  Feed run;
  expect_done(run("Object.create Ghost"));  // no such template: recorded, no camera
  EXPECT_EQ(run.reg.find("objecttemplate", "ObjectManagerCamera"), nullptr);
  expect_done(run("ObjectTemplate.create PlayerControlObject Tank"));
  // The first placement of a known template also creates the camera template and makes it active.
  // The setNetworkableInfo below therefore goes to the camera and not to Tank, which was active
  // until then.
  expect_done(run("Object.create tank"));
  // Properties on Object go to the object placed last, so this and the team belong to the second
  // entry and not to Ghost.
  expect_done(run("Object.absolutePosition 1/2/3"));
  expect_done(run("Object.setTeam 2"));
  expect_done(run("ObjectTemplate.setNetworkableInfo x"));
  expect_done(run("Object.create Tank"));
  ASSERT_EQ(run.reg.objects.size(), 3u);
  EXPECT_EQ(run.reg.objects[0].template_name, "Ghost");
  const ScriptObject& tank = run.reg.objects[1];
  // The object keeps the name as the placing command wrote it, not the spelling of the template it
  // refers to.
  EXPECT_EQ(tank.template_name, "tank");
  EXPECT_EQ(tank.location.text(), "bf1942/objects/test.con:3");
  // Only the two Object commands count; the ObjectTemplate command between the placements is not a
  // property of the object.
  ASSERT_EQ(tank.properties.size(), 2u);
  EXPECT_EQ(tank.properties[0].name, "absoluteposition");
  EXPECT_EQ(tank.properties[0].values, std::vector<std::string>{"1/2/3"});
  EXPECT_EQ(tank.properties[1].name, "setteam");

  const Template* camera = run.reg.find("objecttemplate", "objectmanagercamera");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->kind, "Camera");
  EXPECT_EQ(camera->name, "ObjectManagerCamera");
  EXPECT_EQ(camera->location.text(), "bf1942/objects/test.con:3");  // made once, by the first placement
  EXPECT_EQ(values(camera->get("networkableinfo")), std::vector<std::string>{"x"});
  EXPECT_FALSE(run.reg.find("objecttemplate", "tank")->get("networkableinfo").has_value());

  // Later placements leave the script's own selection active.
  expect_done(run("ObjectTemplate.active Tank"));
  // The camera exists by now, so this placement does not select it again. Were it selected, the
  // mass set next would be stored on the camera and not on Tank.
  expect_done(run("Object.create Tank"));
  expect_done(run("ObjectTemplate.setMass 5"));
  EXPECT_EQ(values(run.reg.find("objecttemplate", "tank")->get("mass")), std::vector<std::string>{"5"});
}

TEST(TemplateRegistry, ClearObjectTemplatesKeepsEverythingElse) {
  Feed run;
  expect_done(run("ObjectTemplate.create SimpleObject Barrel"));
  expect_done(run("GeometryTemplate.create StandardMesh Barrel_m"));
  expect_done(run("Object.create Barrel"));
  expect_done(run("game.setFoo 1"));
  // Sound is not a listed kind, so this leaves the namespace muted at the moment of clearing,
  // which the checks on muted and unlisted_kinds below rely on.
  expect_done(run("ObjectTemplate.create Sound Muted"));
  run.reg.clear_object_templates();
  EXPECT_EQ(run.reg.find("objecttemplate", "barrel"), nullptr);
  EXPECT_EQ(run.reg.find("objecttemplate", "objectmanagercamera"), nullptr);
  EXPECT_NE(run.reg.find("geometrytemplate", "barrel_m"), nullptr);
  EXPECT_EQ(run.reg.objects.size(), 1u);
  EXPECT_EQ(run.reg.settings.size(), 1u);
  // Clearing drops the templates and the active selection of the namespace, but the mute and the
  // record that the namespace has held templates both survive.
  EXPECT_TRUE(run.reg.muted.contains("objecttemplate"));
  EXPECT_TRUE(run.reg.template_namespaces.contains("objecttemplate"));
  EXPECT_EQ(run.reg.unlisted_kinds.size(), 1u);
  EXPECT_FALSE(run.reg.active.contains("objecttemplate"));
  EXPECT_TRUE(run.reg.active.contains("geometrytemplate"));

  // Created afresh without a duplicate note; a property without an active template fails once unmuted.
  expect_done(run("ObjectTemplate.create Bundle Barrel"));
  EXPECT_TRUE(run.reg.duplicates.empty());
  // The kind is Bundle and not SimpleObject, so the new create took effect instead of being
  // dropped as a repeat of the old Barrel.
  EXPECT_EQ(run.reg.find("objecttemplate", "barrel")->kind, "Bundle");
  // The create of Bundle has lifted the mute, so after this second clear the property is no longer
  // dropped. As the namespace is still remembered as one with templates, the command fails and
  // does not become a setting.
  run.reg.clear_object_templates();
  expect_failed(run("ObjectTemplate.setMass 1"), "no active template");
}

TEST(Template, GetTakesTheLastSettingWithOptionalSetPrefix) {
  const Template t{.ns = "objecttemplate",
                   .kind = "SimpleObject",
                   .name = "T",
                   .properties = {{"setposition", {"1"}},
                                  {"position", {"2"}},
                                  {"addtemplate", {"a"}},
                                  {"mass", {"3"}},
                                  {"addtemplate", {"b", "c"}},
                                  {"set", {"bare"}},
                                  {"setup", {"u"}},
                                  {"settings", {"s"}}},
                   .location = {.file = "x.con", .line = 1}};
  struct Case {
    std::string_view asked;
    std::vector<std::string> get;
  };
  // The rows fit one rule: take one leading set off the asked name, then return the last property
  // called either that or set plus that. So tings finds settings, the empty name finds set, and
  // setsettings finds settings. Asking for setPosition gives 2, because position was stored after
  // setposition.
  const Case gets[] = {
      {"position", {"2"}},     {"setPosition", {"2"}},
      {"SETPOSITION", {"2"}},  {"mass", {"3"}},
      {"setMass", {"3"}},      {"addTemplate", {"b", "c"}},
      {"nothing", {"<none>"}}, {"", {"bare"}},
      {"up", {"u"}},           {"setup", {"u"}},
      {"tings", {"s"}},        {"settings", {"s"}},
      {"setsettings", {"s"}},  {"setmassive", {"<none>"}},
  };
  for (const Case& c : gets) EXPECT_EQ(values(t.get(c.asked)), c.get) << c.asked;

  // The spans are copied into plain vectors so that whole lists can be compared.
  auto all = [&](std::string_view name) {
    std::vector<std::vector<std::string>> out;
    for (auto v : t.get_all(name)) out.emplace_back(v.begin(), v.end());
    return out;
  };
  // Unlike get, get_all ignores case but treats the set prefix as part of the name. Position
  // therefore yields only 2 and SetPosition only 1, and setaddtemplate finds nothing although
  // addtemplate was given twice. Matches come in the order they were stored.
  EXPECT_EQ(all("position"), (std::vector<std::vector<std::string>>{{"2"}}));
  EXPECT_EQ(all("SetPosition"), (std::vector<std::vector<std::string>>{{"1"}}));
  EXPECT_EQ(all("addtemplate"), (std::vector<std::vector<std::string>>{{"a"}, {"b", "c"}}));
  EXPECT_TRUE(all("setaddtemplate").empty());
}

}  // namespace
}  // namespace con
