<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>Tarvel</name>
    <message>
        <source>Zoom &amp;In	Ctrl++</source>
        <translation>확대(&amp;I)	Ctrl++</translation>
    </message>
    <message>
        <source>Zoom &amp;Out	Ctrl+-</source>
        <translation>축소(&amp;O)	Ctrl+-</translation>
    </message>
    <message>
        <source>&amp;Actual Size	Ctrl+0</source>
        <translation>실제 크기(&amp;A)	Ctrl+0</translation>
    </message>
    <message>
        <source>&amp;Fit Map	Ctrl+/</source>
        <translation>맵 전체 보기(&amp;F)	Ctrl+/</translation>
    </message>
    <message>
        <source>Lan&amp;guage</source>
        <translation>언어(&amp;G)</translation>
    </message>
    <message>
        <source>Pr&amp;eferences...</source>
        <translation>환경 설정(&amp;E)...</translation>
    </message>
    <message>
        <source>Show the map larger
Zoom In</source>
        <translation>맵을 크게 보기
확대</translation>
    </message>
    <message>
        <source>Show the map smaller
Zoom Out</source>
        <translation>맵을 작게 보기
축소</translation>
    </message>
    <message>
        <source>Show the map at 100 %
Actual Size</source>
        <translation>맵을 100 %로 보기
실제 크기</translation>
    </message>
    <message>
        <source>Show the whole map in the view
Fit Map</source>
        <translation>맵 전체를 뷰에 맞춰 보기
맵 전체 보기</translation>
    </message>
    <message>
        <source>Set whether and how often unsaved maps are autosaved
Preferences</source>
        <translation>저장하지 않은 맵을 자동 저장할지, 얼마나 자주 할지 정하기
환경 설정</translation>
    </message>
    <message>
        <source>Show the editor in English
English</source>
        <translation>편집기를 영어로 보기
English</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>환경 설정</translation>
    </message>
    <message>
        <source>Autosave unsaved maps</source>
        <translation>저장하지 않은 맵 자동 저장</translation>
    </message>
    <message>
        <source>Every</source>
        <translation>간격</translation>
    </message>
    <message>
        <source>minutes (1 to 60)</source>
        <translation>분 (1~60)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>%1 저장됨</translation>
    </message>
    <message>
        <source>The map %1 was not saved when Tarvel last stopped. Its autosaved copy was %2. Restore it?</source>
        <translation>Tarvel이 지난번에 멈췄을 때 맵 %1이(가) 저장되지 않았습니다. 자동 저장된 사본은 %2. 복원하시겠습니까?</translation>
    </message>
    <message>
        <source>saved %1, %2</source>
        <translation>%1에 저장됨, %2</translation>
    </message>
    <message>
        <source>less than a minute ago</source>
        <translation>1분 이내</translation>
    </message>
    <message>
        <source>1 minute ago</source>
        <translation>1분 전</translation>
    </message>
    <message>
        <source>%1 minutes ago</source>
        <translation>%1분 전</translation>
    </message>
    <message>
        <source>1 hour ago</source>
        <translation>1시간 전</translation>
    </message>
    <message>
        <source>%1 hours ago</source>
        <translation>%1시간 전</translation>
    </message>
    <message>
        <source>%1 days ago</source>
        <translation>%1일 전</translation>
    </message>
    <message>
        <source>Import Tiled Map</source>
        <translation>Tiled 맵 가져오기</translation>
    </message>
    <message>
        <source>Save Imported Map As</source>
        <translation>가져온 맵 저장</translation>
    </message>
    <message>
        <source>Export as Tiled Map</source>
        <translation>Tiled 맵으로 내보내기</translation>
    </message>
    <message>
        <source>&amp;Import Tiled Map...</source>
        <translation>Tiled 맵 가져오기(&amp;I)...</translation>
    </message>
    <message>
        <source>&amp;Export as Tiled Map...</source>
        <translation>Tiled 맵으로 내보내기(&amp;E)...</translation>
    </message>
    <message>
        <source>&amp;Layers</source>
        <translation>레이어(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Objects</source>
        <translation>오브젝트(&amp;O)</translation>
    </message>
    <message>
        <source>Show &amp;Changes Since Saved</source>
        <translation>저장 후 바뀐 곳 보기(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Keep Other Layers</source>
        <translation>다른 레이어 유지(&amp;K)</translation>
    </message>
    <message>
        <source>&amp;Lock Layer</source>
        <translation>레이어 잠금(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Attribute</source>
        <translation>속성(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Object</source>
        <translation>오브젝트(&amp;O)</translation>
    </message>
    <message>
        <source>Outline the cells that differ from the saved work file
Show Changes</source>
        <translation>저장된 작업 파일과 다른 셀을 테두리로 표시
바뀐 곳 보기</translation>
    </message>
    <message>
        <source>Show or hide the Tile1 layer
Show Tile1</source>
        <translation>Tile1 레이어 보이기/숨기기
Tile1 보기</translation>
    </message>
    <message>
        <source>Show or hide the Tile2 layer
Show Tile2</source>
        <translation>Tile2 레이어 보이기/숨기기
Tile2 보기</translation>
    </message>
    <message>
        <source>Show or hide the object layer
Show Objects</source>
        <translation>오브젝트 레이어 보이기/숨기기
오브젝트 보기</translation>
    </message>
    <message>
        <source>Lock or unlock the Tile1 layer: no edit changes a locked layer
Lock Tile1</source>
        <translation>Tile1 레이어 잠금/해제: 잠긴 레이어는 어떤 편집도 바꾸지 않습니다
Tile1 잠금</translation>
    </message>
    <message>
        <source>Lock or unlock the Tile2 layer: no edit changes a locked layer
Lock Tile2</source>
        <translation>Tile2 레이어 잠금/해제: 잠긴 레이어는 어떤 편집도 바꾸지 않습니다
Tile2 잠금</translation>
    </message>
    <message>
        <source>Lock or unlock the attribute layer: no edit changes a locked layer
Lock Attribute</source>
        <translation>속성 레이어 잠금/해제: 잠긴 레이어는 어떤 편집도 바꾸지 않습니다
속성 잠금</translation>
    </message>
    <message>
        <source>Lock or unlock the object layer: no edit changes a locked layer
Lock Object</source>
        <translation>오브젝트 레이어 잠금/해제: 잠긴 레이어는 어떤 편집도 바꾸지 않습니다
오브젝트 잠금</translation>
    </message>
    <message>
        <source>Terrain &amp;Brush</source>
        <translation>지형 브러시(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Re-tile Map</source>
        <translation>맵 다시 타일링(&amp;R)</translation>
    </message>
    <message>
        <source>Re-tiling the map...</source>
        <translation>맵을 다시 타일링하는 중...</translation>
    </message>
    <message>
        <source>Drawing the map for printing...</source>
        <translation>인쇄할 맵을 그리는 중...</translation>
    </message>
    <message>
        <source>Importing the Tiled map...</source>
        <translation>Tiled 맵을 가져오는 중...</translation>
    </message>
    <message>
        <source>Every cell already has the tiles its terrain rules give it.</source>
        <translation>모든 셀이 이미 지형 규칙이 정한 타일을 가지고 있습니다.</translation>
    </message>
    <message>
        <source>&amp;Split</source>
        <translation>나누기(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Bake</source>
        <translation>굽기(&amp;B)</translation>
    </message>
    <message>
        <source>Nothing is written.</source>
        <translation>아무것도 쓰지 않습니다.</translation>
    </message>
    <message>
        <source>Key colour as alpha, for engines that ignore Tiled's transparent colour</source>
        <translation>Tiled의 투명색을 무시하는 엔진을 위해 키 색을 알파로</translation>
    </message>
    <message>
        <source>Save the map as a work file before exporting it.</source>
        <translation>내보내기 전에 맵을 작업 파일로 저장하십시오.</translation>
    </message>
    <message>
        <source>Undoing this fill takes %1 MiB, more than the %2 MiB the undo history keeps: it will be the only step left to undo. Fill anyway?</source>
        <translation>이 채우기를 되돌리려면 %1 MiB가 필요해 되돌리기 기록이 보관하는 %2 MiB보다 많습니다. 되돌릴 수 있는 단계는 이것 하나만 남습니다. 그래도 채우시겠습니까?</translation>
    </message>
    <message>
        <source>Hide %1: the map is drawn without it</source>
        <translation>%1 숨기기: 맵을 이 레이어 없이 그립니다</translation>
    </message>
    <message>
        <source>Show %1</source>
        <translation>%1 보이기</translation>
    </message>
    <message>
        <source>Unlock %1</source>
        <translation>%1 잠금 해제</translation>
    </message>
    <message>
        <source>Lock %1: no edit changes it</source>
        <translation>%1 잠금: 어떤 편집도 바꾸지 않습니다</translation>
    </message>
    <message>
        <source>Object</source>
        <translation>오브젝트</translation>
    </message>
    <message>
        <source>Attribute</source>
        <translation>속성</translation>
    </message>
    <message>
        <source>Edit only the work mode's layer and keep the cells' other layers
Keep Other Layers</source>
        <translation>작업 모드의 레이어만 편집하고 셀의 다른 레이어는 그대로 두기
다른 레이어 유지</translation>
    </message>
    <message>
        <source>&amp;Terrain...</source>
        <translation>지형 규칙(&amp;T)...</translation>
    </message>
    <message>
        <source>Terrain</source>
        <translation>지형 규칙</translation>
    </message>
    <message>
        <source>Rule:</source>
        <translation>규칙:</translation>
    </message>
    <message>
        <source>&amp;New Set</source>
        <translation>새 세트(&amp;N)</translation>
    </message>
    <message>
        <source>New &amp;Pattern</source>
        <translation>새 패턴(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>삭제(&amp;D)</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>이름:</translation>
    </message>
    <message>
        <source>Value:</source>
        <translation>속성 값:</translation>
    </message>
    <message>
        <source>Chance:</source>
        <translation>확률:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>크기:</translation>
    </message>
    <message>
        <source>&amp;Resize</source>
        <translation>크기 바꾸기(&amp;R)</translation>
    </message>
    <message>
        <source>Tileset</source>
        <translation>타일셋</translation>
    </message>
    <message>
        <source>Cases</source>
        <translation>경우</translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation>패턴</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>저장(&amp;S)</translation>
    </message>
    <message>
        <source>None yet: add a terrain set or a pattern.</source>
        <translation>아직 없습니다: 지형 세트나 패턴을 추가하십시오.</translation>
    </message>
    <message>
        <source>The value is an attribute from 0 to 255.</source>
        <translation>속성 값은 0에서 255까지입니다.</translation>
    </message>
    <message>
        <source>The chance is a number from 0 to 1 (1: every cell that matches).</source>
        <translation>확률은 0에서 1까지의 수입니다 (1: 맞는 모든 셀).</translation>
    </message>
    <message>
        <source>A pattern is 1, 3, 5 or 7 cells across and down.</source>
        <translation>패턴의 가로와 세로는 1, 3, 5 또는 7칸입니다.</translation>
    </message>
</context>
</TS>
