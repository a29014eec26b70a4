#pragma once

class CDocument;
class CView;

// What a frame needs to create its views: the document they show and the view class
// of the document template.
struct CCreateContext {
    CDocument* m_pCurrentDoc = nullptr;
    CView* (*m_pNewViewClass)() = nullptr;
};
