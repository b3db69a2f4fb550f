<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="marks" tilewidth="8" tileheight="8" tilecount="2" columns="2">
 <image source="marks.png" trans="ff00ff" width="16" height="8"/>
 <tile id="1">
  <properties>
   <property name="attribute" type="int" value="5"/>
  </properties>
 </tile>
</tileset>
