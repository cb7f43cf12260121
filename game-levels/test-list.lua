-- The level list of the gameplay test loop that names one city level.
return {
  "game-levels/new-city-12-med.lua",
}
