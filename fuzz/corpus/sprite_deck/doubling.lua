local t={} for i=1,26 do t={t,t} end
return {texture = "x.png", t}