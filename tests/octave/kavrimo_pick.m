% kavrimo_pick(VALUES): one element of a numeric array or one cell's content,
% chosen at random (randi).
function d = kavrimo_pick(values)
  if (iscell(values))
    d = values{randi(numel(values))};
  else
    d = values(randi(numel(values)));
  end
end
