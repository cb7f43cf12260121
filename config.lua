-- Developer switches. The game reads this file at start; on the desktop it is copied to
-- config.lua when that file is missing or older than the version the game expects.

-- particle test loop
TEST_PARTICLES = false
TEST_PARTICLES_FILE = "rigs/particles-hay.lua"
TEST_PARTICLES_USES_EMITTER = false
TEST_PARTICLES_RANDOM_LOC = false
TEST_PARTICLES_RATE = 120
TEST_PARTICLES_BACKGROUND_R = 0
TEST_PARTICLES_BACKGROUND_G = 0
TEST_PARTICLES_BACKGROUND_B = 0
TEST_PARTICLES_BACKGROUND_A = 1

-- world map test
TEST_OVERWORLD = false
TEST_OVERWORLD_NAME = "forest"

-- level cycle test
TEST_GAMEPLAY = false
TEST_GAMEPLAY_LIST_FILE = "game-levels/test-list-2.lua"

-- physics tests
LOW_GRAVITY = false
ZERO_GRAVITY = false
IS_TANK_ON = false

DISABLE_WORLD_UNLOCK = false
FORCE_CHEAT = nil
MANSION_CRUMBLE = nil

DELETE_GAME_STATE_FILE = false
SPLASH_SCREEN_ONLY = false

ENABLE_SOUND = true
DISABLE_MP3 = false
LOW_END_DEVICE = false

-- desktop preview window
BIG_PREVIEW = true
BIG_PREVIEW_WIDTH = 960
BIG_PREVIEW_HEIGHT = 640

-- debug views
SHOW_BOX2D_DEBUG = false
SHOW_LEVEL_ANCHOR_DEBUG = false
SHOW_WOLF_ANCHOR_DEBUG = false
SHOW_CANNON_ANCHOR_DEBUG = false

ENABLE_RES_LOGS = false
CLAMP_FRAME_RATE = false

return 3.9
