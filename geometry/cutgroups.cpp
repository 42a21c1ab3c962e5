/* The elements cut by a plane per reference, with the references of the
 * kind given by the caller: a plane that moves meets new elements at every
 * step, but the kind's references stay, so they are found once. */
#include <stdlib.h>

#include "geometry/geometry.h"

/* Position of r in the ascending list refs[0..n-1], or -1. */
static int findReference(const int* refs, int n, int r)
{
    int lo = 0, hi = n - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (refs[mid] < r)
            lo = mid + 1;
        else if (refs[mid] > r)
            hi = mid - 1;
        else
            return mid;
    }
    return -1;
}

int orv_GetCutEntitiesOfReferences(OrvObject* obj, const double plane[4], int typ, int nbrRef,
                                   const int* refs, int** nbrCutEnt, int*** lstCutEnt, char* status)
{
    if (nbrCutEnt)
        *nbrCutEnt = nullptr;
    if (lstCutEnt)
        *lstCutEnt = nullptr;
    /* The argument checks and their messages are those of the plain cut. */
    int nbrCut = 0, *cut = nullptr;
    if (orv_GetCutEntities(obj, plane, typ, nbrCutEnt ? &nbrCut : nullptr,
                           lstCutEnt ? &cut : nullptr, status) != 0)
        return 2;
    if (nbrRef < 1 || !refs) {
        free(cut);
        return 0;
    }
    const int* ref = nbrCut > 0 ? orv_GetReferenceArray(obj, typ, status) : nullptr;
    int* cnt = (int*)calloc((size_t)nbrRef, sizeof(int));
    int** lst = (int**)calloc((size_t)nbrRef, sizeof(int*));
    int* group = (int*)malloc((size_t)(nbrCut > 0 ? nbrCut : 1) * sizeof(int));
    int ok = cnt && lst && group && (nbrCut == 0 || ref);
    for (int i = 0; i < nbrCut && ok; i++) {
        group[i] = findReference(refs, nbrRef, ref[cut[i]]);
        if (group[i] >= 0)
            cnt[group[i]]++;
    }
    /* One array per reference, also when nothing of it is cut. */
    for (int k = 0; k < nbrRef && ok; k++) {
        lst[k] = (int*)malloc((size_t)(cnt[k] > 0 ? cnt[k] : 1) * sizeof(int));
        ok = lst[k] != nullptr;
        cnt[k] = 0;
    }
    for (int i = 0; i < nbrCut && ok; i++)
        if (group[i] >= 0)
            lst[group[i]][cnt[group[i]]++] = cut[i];
    free(cut);
    free(group);
    if (!ok) {
        if (lst)
            for (int k = 0; k < nbrRef; k++)
                free(lst[k]);
        free(lst);
        free(cnt);
        orv_SetStatusMessage(status, "Not enough memory for the cut lists\n");
        return 2;
    }
    *nbrCutEnt = cnt;
    *lstCutEnt = lst;
    return 0;
}
