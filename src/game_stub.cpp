// Keeps the game library non-empty until its first sources land.
namespace game {
int gameLibraryVersion() { return 1; }
}  // namespace game
