// The fixed word lists of the template commands: the object words the registry handles and the kinds an
// object template may have. Their order is the game's; nothing depends on it but the reader's eye.
#include "con-game/templates.h"

namespace con {

const std::string_view COMMAND_NAMESPACES[COMMAND_NAMESPACE_COUNT] = {
    "object",           "objecttemplate",   "materialmanager",     "geometrytemplate", "aitemplateplugin",
    "animationstatemachine", "aitemplate",  "game",                "spawnpointmanager", "aistrategicarea",
    "weapontemplate",   "aistrategy",       "networkableinfo",     "aisettings",       "lodselectortemplate",
    "water",            "ai",               "renderer",            "sky",              "raytracer",
    "cloud",            "controlmap",       "texturemanager",      "soldiersound",     "console",
    "terrain",          "aibotmanager",     "shadermanager",       "kittemplate",      "shadow",
    "environmentsound", "objectivemanager", "airadio",             "scoremanager",     "ailandingzone",
    "sound",            "treerenderer",     "menu",
};

const std::string_view TEMPLATE_KINDS[TEMPLATE_KIND_COUNT] = {
    "ANDCompositeObjectiveTemplate", "ActiveKitPart", "AnimatedBundle", "AreaObject", "BFSoldier", "Bundle",
    "Camera", "ControlPoint", "DestroyTargetObjectiveTemplate", "DummyObject", "EffectBundle", "Emitter",
    "Engine", "EntryPoint", "FireArms", "FireArmsBundle", "Flag", "FlagBase", "FloatingBundle", "FreeCamera",
    "HandFireArms", "Item", "Kit", "KitPart", "LandingGear", "LensFlare", "Light", "LodObject", "ObjectSpawner",
    "Obstacle", "Particle", "PlayerControlObject", "Projectile", "RotationalBundle", "SeatObject",
    "SimpleObject", "SonarObject", "SpawnPoint", "Spring", "SpriteParticle", "SupplyDepot",
    "TimerObjectiveTemplate", "Wing",
};

}  // namespace con
