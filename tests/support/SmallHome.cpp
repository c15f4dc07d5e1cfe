/*
 * Holds one small home as two constant texts, JSON and Kvml, that have to be changed together.
 * Lengths of the building are in centimetres in the JSON and in metres in the Kvml, so 400 there
 * is 4 here, while angles, directions and texture values are the same numbers in both. Both
 * functions return string literals, which live as long as the program and are not the caller's to
 * free.
 */
#include "support/SmallHome.h"

namespace kv::test {

// Openings belong to their wall and give their place as a fraction `t` of its length. The door at
// 0.5 of the wall from (0, 0) to (400, 0) is at x = 200, and the window at 0.25 of the wall from
// (400, 0) to (400, 300) is at y = 75. The Kvml writes these places out as 2 0 0 and 4 0.75 0.9,
// so moving a wall or a `t` here changes the points there.
const char* smallHomeJson() {
    // For items and openings `z_height` is the upright size, while an item's `height` is its depth
    // on the plan: the sofa's 200, 90 and 80 are the Kvml size 2 0.9 0.8. Each wall starts where
    // the one before it ends, and the fourth closes the room. A curve is a third point: `c` on the
    // third wall, and `cx`, `cy` on the last corner of the area, which bend the edge from there
    // back to the first corner.
    return R"({
  "name": "Small home",
  "floors": [{
    "id": 1, "name": "Ground floor", "height": 270,
    "cameras": [{
      "name": "Entrance", "id": 3, "fov": 60, "x": 200, "y": -300, "z": 160,
      "dx": 0, "dy": 1, "dz": -0.2, "ux": 0, "uy": 0, "uz": 1, "type_name": "orbital",
      "ortho_height": 1000,
      "background_image": {"url": "https://example.com/sky.jpg", "type_name": "sphere"},
      "lightSettings": {"day": true, "intensity": 40, "altitude": 30, "azimuth": 120}
    }],
    "designs": [{
      "id": 7, "name": "Furnished", "settings": {"showCeilings3D": false},
      "walls": [
        {"a": {"x": 0, "y": 0}, "az": {"z": 0, "h": 250}, "b": {"x": 400, "y": 0},
         "bz": {"z": 0, "h": 250}, "thickness": 20, "balance": 0.5,
         "decor": {
           "left": {"color": "#EEEEEE"},
           "right": {"refid": "plaster", "texture": {"tlx": 50, "tly": 40, "brx": 150,
                     "bry": 120, "src": "https://example.com/art.png", "fit": "tile-both"}}},
         "openings": [{"t": 0.5, "type": "door", "z": 0, "width": 90, "z_height": 210,
                       "refid": "D100", "doorColor": "#A0522D", "frameColor": "#FFFFFF",
                       "threshold": {"color": "#808080", "refid": "stone"}}]},
        {"a": {"x": 400, "y": 0}, "az": {"z": 0, "h": 250}, "b": {"x": 400, "y": 300},
         "bz": {"z": 0, "h": 250}, "thickness": 20, "balance": 0.5,
         "openings": [{"t": 0.25, "type": "window", "z": 90, "width": 120, "z_height": 120,
                       "refid": "W120", "mirrored": [1, 0]}]},
        {"a": {"x": 400, "y": 300}, "az": {"z": 0, "h": 250}, "b": {"x": 0, "y": 300},
         "bz": {"z": 0, "h": 250}, "thickness": 20, "balance": 0.5, "c": {"x": 200, "y": 360}},
        {"a": {"x": 0, "y": 300}, "az": {"z": 0, "h": 250}, "b": {"x": 0, "y": 0},
         "bz": {"z": 0, "h": 250}, "thickness": 10, "balance": 0}
      ],
      "areas": [{
        "name": "Living", "color": "#D2B48C", "refid": "oak", "layer": 0, "rotation": 45,
        "name_x": 10, "name_y": -20, "sx": 50, "sy": 200, "tx": 0.1, "ty": 0.2,
        "poly": [{"x": 0, "y": 0}, {"x": 400, "y": 0}, {"x": 400, "y": 300},
                 {"x": 0, "y": 300, "cx": -50, "cy": 150}],
        "ceiling": {"color": "#FAFAFA", "refid": "ceil", "enabled": true}
      }],
      "surfaces": [{
        "name": "", "color": "#C0C0C0", "layer": 2, "thickness": 45,
        "poly": [{"x": 100, "y": 100}, {"x": 200, "y": 100}, {"x": 200, "y": 160},
                 {"x": 100, "y": 160}]
      }],
      "labels": [{"text": "North", "x": 200, "y": -50, "fontSize": 28, "bold": true}],
      "items": [
        {"type": "furniture", "x": 150, "y": 120, "z": 0, "width": 200, "height": 90,
         "z_height": 80, "rotation": 30, "refid": "5678", "mirrored": [1, 0],
         "materials": {"fabric": "velvet_blue"}, "features": {"legs": "oak"}},
        {"type": "furniture", "x": 350, "y": 250, "z": 0, "width": 40, "height": 40,
         "z_height": 160, "refid": "9012",
         "light": {"on": true, "color": "#FFE0B0", "watt": 40},
         "configuration": {"type": "intiaro", "id": "lamp-17"}}
      ]
    }]
  }]
})";
}

// Doors, windows, furniture and the label are all objects here, not parts of a wall or lists of
// their own. The sofa and the lamp refer to entries of `assets`, and the item ids of the JSON,
// 5678 and 9012, appear only inside the `url2d` paths of those entries, once with a file name
// after the id and once without. The door and the window have no such entry and carry their id
// directly in `refid`.
const char* smallHomeKvml() {
    // The XML declaration must be the very first characters of the text, so nothing may come
    // between the opening parenthesis and it. A wall's points are its bottom edge, a comma and its
    // top edge; the curved wall has its third point, 2 3.6 0, in the bottom edge alone. An area
    // lists whole edges instead of corners, so each corner appears twice. An opening states the
    // wall's thickness as its depth, 0.2, and the window its wall's direction, 90 degrees. The
    // label's font size is 14 here against 28 in the JSON.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<project>
  <name>Small home</name>
  <floors>
    <floor>
      <id>1</id><name>Ground floor</name><height>2.7</height>
      <cameras>
        <camera>
          <name>Entrance</name><id>3</id><list-order>0</list-order><fov>60</fov>
          <points>2 -3 1.6</points><direction>0 1 -0.2</direction><u-vector>0 0 1</u-vector>
          <type-name>orbital</type-name><ortho-height>10</ortho-height>
          <background-image><url>https://example.com/sky.jpg</url><type-name>sphere</type-name></background-image>
          <light-settings><day>true</day><intensity>40</intensity><altitude>30</altitude><azimuth>120</azimuth></light-settings>
        </camera>
      </cameras>
      <designs>
        <design>
          <id>7</id><name>Furnished</name>
          <settings><showCeilings3D>false</showCeilings3D></settings>
          <assets>
            <asset id="sofa"><url2d>img_2ds/5678/sofa.png</url2d></asset>
            <asset id="lamp"><url2d>img_2ds/9012</url2d></asset>
          </assets>
          <lines>
            <line>
              <type>wall</type><points>0 0 0 4 0 0,0 0 2.5 4 0 2.5</points>
              <thickness>0.2</thickness><balance>0.5</balance>
              <left color="#EEEEEE"/>
              <right refid="plaster"><texture tlx="50" tly="40" brx="150" bry="120" src="https://example.com/art.png" fit="tile-both"/></right>
            </line>
            <line>
              <type>wall</type><points>4 0 0 4 3 0,4 0 2.5 4 3 2.5</points>
              <thickness>0.2</thickness><balance>0.5</balance>
            </line>
            <line>
              <type>wall</type><points>4 3 0 0 3 0 2 3.6 0,4 3 2.5 0 3 2.5</points>
              <thickness>0.2</thickness><balance>0.5</balance>
            </line>
            <line>
              <type>inner_wall</type><points>0 3 0 0 0 0,0 3 2.5 0 0 2.5</points>
              <thickness>0.1</thickness><balance>0</balance>
            </line>
          </lines>
          <areas>
            <area>
              <type>generated_area</type>
              <points>0 0 0 4 0 0,4 0 0 4 3 0,4 3 0 0 3 0,0 3 0 0 0 0 -0.5 1.5 0</points>
              <name>Living</name><color>#D2B48C</color><layer>0</layer><rotation>0 0 45</rotation>
              <name-x>10</name-x><name-y>-20</name-y><sx>50</sx><sy>200</sy><tx>0.1</tx><ty>0.2</ty>
              <ceiling><color>#FAFAFA</color><enabled>true</enabled><asset refid="ceil"/></ceiling>
              <asset refid="oak"/>
            </area>
            <area>
              <type>custom_area</type>
              <points>1 1 0 2 1 0,2 1 0 2 1.6 0,2 1.6 0 1 1.6 0,1 1.6 0 1 1 0</points>
              <color>#C0C0C0</color><layer>2</layer><thickness>0.45</thickness>
            </area>
          </areas>
          <objects>
            <object>
              <type>door</type><points>2 0 0</points><size>0.9 0.2 2.1</size>
              <rotation>0 0 0</rotation><asset refid="D100"/>
              <doorColor>#A0522D</doorColor><frameColor>#FFFFFF</frameColor>
              <threshold><color>#808080</color><asset refid="stone"/></threshold>
            </object>
            <object>
              <type>window</type><points>4 0.75 0.9</points><size>1.2 0.2 1.2</size>
              <rotation>0 0 90</rotation><mirrored>1 0 0</mirrored><asset refid="W120"/>
            </object>
            <object>
              <type>furniture</type><points>1.5 1.2 0</points><size>2 0.9 0.8</size>
              <rotation>0 0 30</rotation><mirrored>1 0 0</mirrored><asset refid="sofa"/>
              <materials><material name="fabric" value="velvet_blue"/></materials>
              <features><feature name="legs" value="oak"/></features>
            </object>
            <object>
              <type>furniture</type><points>3.5 2.5 0</points><size>0.4 0.4 1.6</size>
              <asset refid="lamp"/>
              <light><on>true</on><color>#FFE0B0</color><watt>40</watt></light>
              <configuration><type>intiaro</type><id>lamp-17</id></configuration>
            </object>
            <object>
              <type>text</type><text>North</text><points>2 -0.5 0</points>
              <font-size>14</font-size><font-bold>true</font-bold>
            </object>
          </objects>
        </design>
      </designs>
    </floor>
  </floors>
</project>
)";
}

}  // namespace kv::test
