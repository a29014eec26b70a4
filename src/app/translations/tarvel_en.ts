<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>Tarvel</name>
    <message>
        <source>작업 내용이 저장되지 않았습니다. 저장하시겠습니까?</source>
        <translation>The map has unsaved changes. Save them?</translation>
    </message>
    <message>
        <source>Tile1 Number 출력창</source>
        <translation>Tile1 number display</translation>
    </message>
    <message>
        <source>Tile2 Number 출력창</source>
        <translation>Tile2 number display</translation>
    </message>
    <message>
        <source>Tile Attribute 출력창</source>
        <translation>Tile attribute display</translation>
    </message>
    <message>
        <source>Object Number 출력창</source>
        <translation>Object number display</translation>
    </message>
    <message>
        <source>맵에 찍은 타일1의 숫자 출력
맵에 찍은 타일1의 숫자 출력</source>
        <translation>Show the numbers of the Tile1 tiles stamped on the map
Show Tile1 numbers</translation>
    </message>
    <message>
        <source>타일 속성값을 출력 (타일속성, 오브젝트 속성)
타일 속성값을 출력 (타일속성, 오브젝트 속성)</source>
        <translation>Show the tiles' attribute values in the palette
Show tile attributes</translation>
    </message>
    <message>
        <source>맵에 찍은 오브젝트 넘버 출력
맵에 찍은 오브젝트 넘버 출력</source>
        <translation>Show the object numbers stamped on the map
Show object numbers</translation>
    </message>
    <message>
        <source>맵에 찍은 타일2 넘버 출력
맵에 찍은 타일2 넘버 출력</source>
        <translation>Show the Tile2 numbers stamped on the map
Show Tile2 numbers</translation>
    </message>
    <message>
        <source>맵에 찍힌 타일의 속성 번호를 출력
맵에 찍힌 타일의 속성 번호를 출력</source>
        <translation>Show the attribute numbers of the stamped tiles
Show attribute numbers</translation>
    </message>
    <message>
        <source>지우개, 현재 선택한 픽셀 정보를 0으로 초기화
지우개, 현재 선택한 픽셀 정보를 0으로 초기화</source>
        <translation>Eraser: reset the picked pixel information to 0
Eraser</translation>
    </message>
    <message>
        <source>맵뷰의 격자를 활성화
맵뷰의 격자를 활성화</source>
        <translation>Turn the map view's grid on or off
Map grid</translation>
    </message>
    <message>
        <source>편집기를 한국어로 보기
한국어</source>
        <translation>Show the editor in Korean
Korean</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Tiled 맵 (*.tmx;*.tmj;*.json;*.gz) | *.tmx;*.tmj;*.json;*.tmx.gz;*.tmj.gz||</source>
        <translation>Tiled maps (*.tmx;*.tmj;*.json;*.gz) | *.tmx;*.tmj;*.json;*.tmx.gz;*.tmj.gz||</translation>
    </message>
    <message>
        <source>Tiled 맵 (*.tmx;*.tmj) | *.tmx;*.tmj||</source>
        <translation>Tiled maps (*.tmx;*.tmj) | *.tmx;*.tmj||</translation>
    </message>
    <message>
        <source>작업 파일 (*.wok) | *.wok||</source>
        <translation>Work files (*.wok) | *.wok||</translation>
    </message>
    <message>
        <source>완료</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>맵 벽지 불러오기</source>
        <translation>Load Wallpaper...</translation>
    </message>
    <message>
        <source>벽지 투명도</source>
        <translation>Wallpaper alpha</translation>
    </message>
    <message>
        <source>필수 입력 사항</source>
        <translation>Required</translation>
    </message>
    <message>
        <source>도움 배경 벽지</source>
        <translation>Background wallpaper</translation>
    </message>
    <message>
        <source>타일 투명색 지정</source>
        <translation>Tile Key Colour...</translation>
    </message>
    <message>
        <source>타일갯수가 너무 많습니다.
한픽셀에 저장될수 있는 최대 타일갯수는 255개 입니다.
현재 설정된 타일 갯수는 %1 x %2 = %3개로 설정되어있습니다.</source>
        <translation>The tileset has too many tiles.
A cell can hold at most 255 tiles.
The tileset is set to %1 x %2 = %3 tiles.</translation>
    </message>
    <message>
        <source>타일1번호 %1</source>
        <translation>Tile1 %1</translation>
    </message>
    <message>
        <source>타일2번호 %1</source>
        <translation>Tile2 %1</translation>
    </message>
    <message>
        <source>타일속성 %1</source>
        <translation>Attribute %1</translation>
    </message>
    <message>
        <source>Object번호 %1</source>
        <translation>Object %1</translation>
    </message>
    <message>
        <source>알 수 없음</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>타일 범위 지정</source>
        <translation>Stamp Size</translation>
    </message>
    <message>
        <source>타일 속성 -&gt; Tile</source>
        <translation>Attribute -&gt; Tile</translation>
    </message>
    <message>
        <source>타일 속성 -&gt; Map</source>
        <translation>Attribute -&gt; Map</translation>
    </message>
    <message>
        <source>Tile1 -&gt; Map으로 찍기</source>
        <translation>Tile1 -&gt; Map</translation>
    </message>
    <message>
        <source>Tile2 -&gt; Map으로 찍기</source>
        <translation>Tile2 -&gt; Map</translation>
    </message>
    <message>
        <source>오브젝트 -&gt; Map</source>
        <translation>Object -&gt; Map</translation>
    </message>
    <message>
        <source>1타일</source>
        <translation>One tile</translation>
    </message>
    <message>
        <source>타일들</source>
        <translation>Block</translation>
    </message>
    <message>
        <source>선택한 속성의 번호: %1</source>
        <translation>Selected attribute: %1</translation>
    </message>
    <message>
        <source>지금 하는 일</source>
        <translation>Work mode</translation>
    </message>
    <message>
        <source>x = %1, y = %2 타일이 선택됬습니다.</source>
        <translation>A block of %1 x %2 tiles is selected.</translation>
    </message>
    <message>
        <source>이동 가능</source>
        <translation>Walkable</translation>
    </message>
    <message>
        <source>녹색풀</source>
        <translation>Green grass</translation>
    </message>
    <message>
        <source>노란 풀</source>
        <translation>Yellow grass</translation>
    </message>
    <message>
        <source>붉은 풀</source>
        <translation>Red grass</translation>
    </message>
    <message>
        <source>버섯</source>
        <translation>Mushroom</translation>
    </message>
    <message>
        <source>자라는 나무</source>
        <translation>Growing tree</translation>
    </message>
    <message>
        <source>떨어 지는 땅</source>
        <translation>Falling ground</translation>
    </message>
    <message>
        <source>물</source>
        <translation>Water</translation>
    </message>
    <message>
        <source>텔레포트 떨어짐</source>
        <translation>Teleport fall</translation>
    </message>
    <message>
        <source>흐르는 물 (상)</source>
        <translation>Flowing water (up)</translation>
    </message>
    <message>
        <source>흐르는 물 (우)</source>
        <translation>Flowing water (right)</translation>
    </message>
    <message>
        <source>흐르는 물 (하)</source>
        <translation>Flowing water (down)</translation>
    </message>
    <message>
        <source>흐르는 물 (좌)</source>
        <translation>Flowing water (left)</translation>
    </message>
    <message>
        <source>텔레포트 지형</source>
        <translation>Teleport ground</translation>
    </message>
    <message>
        <source>고저차 통과 위아래</source>
        <translation>Height step, up and down</translation>
    </message>
    <message>
        <source>계단</source>
        <translation>Stairs</translation>
    </message>
    <message>
        <source>자란 나무</source>
        <translation>Grown tree</translation>
    </message>
    <message>
        <source>떨어짐 (상)</source>
        <translation>Fall (up)</translation>
    </message>
    <message>
        <source>떨어짐 (우,상)</source>
        <translation>Fall (right, up)</translation>
    </message>
    <message>
        <source>떨어짐 (우)</source>
        <translation>Fall (right)</translation>
    </message>
    <message>
        <source>떨어짐 (우,하)</source>
        <translation>Fall (right, down)</translation>
    </message>
    <message>
        <source>떨어짐 (하)</source>
        <translation>Fall (down)</translation>
    </message>
    <message>
        <source>떨어짐 (좌,하)</source>
        <translation>Fall (left, down)</translation>
    </message>
    <message>
        <source>떨어짐 (좌)</source>
        <translation>Fall (left)</translation>
    </message>
    <message>
        <source>떨어짐 (좌,상)</source>
        <translation>Fall (left, up)</translation>
    </message>
    <message>
        <source>떨어짐 (상,하)</source>
        <translation>Fall (up, down)</translation>
    </message>
    <message>
        <source>떨어짐 (좌,우)</source>
        <translation>Fall (left, right)</translation>
    </message>
    <message>
        <source>떨어짐 (상,하,좌,우)</source>
        <translation>Fall (up, down, left, right)</translation>
    </message>
    <message>
        <source>갈 수 없음</source>
        <translation>Impassable</translation>
    </message>
</context>
</TS>
