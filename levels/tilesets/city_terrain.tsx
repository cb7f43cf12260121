<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="city_terrain" tilewidth="16" tileheight="16" tilecount="1024" columns="32">
  <image source="../../resources/city_terrain.png" width="512" height="512"/>
</tileset>
